// Milliseconds since the program started, on a monotonic clock: the console
// program's time line.
#pragma once

#include <cstdint>

int64_t process_milliseconds();
