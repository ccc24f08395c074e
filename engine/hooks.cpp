#include "engine/hooks.h"

process_text_hook process_info_hook = nullptr;
process_text_hook process_status_hook = nullptr;
process_tick_function process_tick_hook = nullptr;

std::atomic<int32_t> process_ticks_done{0};
std::atomic<int32_t> process_ticks_total{0};

void process_info(const char* text) {
    if (process_info_hook) process_info_hook(text);
}

void process_status(const char* text) {
    if (process_status_hook) process_status_hook(text);
}
