// The engine's only ways to its host: two text hooks, a tick hook and the
// progress counters of the running pitch analysis.
//
// The host assigns the hooks before it runs a conversion; they are called on
// the thread that runs it. The counters are written on that thread and may be
// polled by any other (relaxed: a reader may see a value one tick old).
#pragma once

#include <atomic>
#include <cstdint>

using process_text_hook = void (*)(const char* text);
using process_tick_function = void (*)();

// Information texts (the source's info line, progress marks, settings lines).
extern process_text_hook process_info_hook;
// Status texts of the stages and of reading and writing.
extern process_text_hook process_status_hook;
// Called once per second of analysed audio; may throw to stop the run.
extern process_tick_function process_tick_hook;

// Seconds of audio analysed so far, and the expected total.
extern std::atomic<int32_t> process_ticks_done;
extern std::atomic<int32_t> process_ticks_total;

// Hand the text, unchanged, to its hook when one is set. The text is never
// used as a format.
void process_info(const char* text);
void process_status(const char* text);
