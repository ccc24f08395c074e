// Starts the built tarnel (TARNEL_PROGRAM) as a child process in a folder,
// with its standard output thrown away, for the benchmarks that time whole
// runs of it. The caller waits for the child.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

// The child's process id, or -1 when it could not be made. `argument` is the
// one command-line argument, or null for none; a child that cannot enter the
// folder ends with 126, one that cannot start tarnel with 127.
inline pid_t start_quiet_tarnel(const std::string& directory, const char* argument) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (::chdir(directory.c_str()) != 0 || quiet < 0) ::_exit(126);
    ::dup2(quiet, 1);
    ::execl(TARNEL_PROGRAM, TARNEL_PROGRAM, argument, static_cast<char*>(nullptr));
    ::_exit(127);
}
