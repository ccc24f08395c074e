/*
 * Prints the engine's text hooks on standard output, flushing only the information text, and
 * prints alerts on standard error.
 */
#include "console/console_output.h"

#include <cstdio>

void print_info(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void print_status(const char* text) { std::fputs(text, stdout); }

void print_warning(const char* text) { std::printf("WARN: %s\n", text); }

void print_alert(const char* text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}
