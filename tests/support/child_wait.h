// Waits for a forked child of the test within a bound: a child's work ends
// in seconds, and one that runs for minutes waits for something that never
// comes. Called from the thread that forked it.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace testsig {

// The child's wait status once it ends, or -1 when it cannot be waited for.
// A child that has not ended within `limit` is killed and reaped, and the
// call throws std::runtime_error saying so.
int wait_status_within(pid_t child, std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace testsig
