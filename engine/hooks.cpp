#include "engine/hooks.h"

// Constant-initialised, so a host may install its hooks from a static
// initialiser of its own.
constinit process_hook<const char*> process_info_hook;
constinit process_hook<const char*> process_status_hook;
constinit process_hook<> process_tick_hook;

constinit std::atomic<int32_t> process_ticks_done{0};
constinit std::atomic<int32_t> process_ticks_total{0};

void process_info(const char* text) { process_info_hook(text); }

void process_status(const char* text) { process_status_hook(text); }
