// Included by a test program that plays or records through PulseAudio's
// ALSA plugin. Under ThreadSanitizer: the PulseAudio client libraries hand
// their objects to their own threads through atomics of their own, which
// the sanitizer cannot see in code that was not built with it, so it takes
// such hand-overs for races. A report with a frame of those libraries on
// either of its stacks is suppressed; our own code's races still show.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "race:libpulsecommon\n"
           "race:libpulse.so\n";
}
#endif
