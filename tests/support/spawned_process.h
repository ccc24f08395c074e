// The programs that a test's sound server is made of, and the tools that
// drive it: each started in a process group of its own with an environment
// given whole (nothing of the test's own), killed when the test process
// ends however it ends (a parent-death signal), and ended and reaped with
// a bounded wait. Used from the test's own thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsig {

struct SpawnedOutput {
    // Where the standard output goes: a file truncated first, or, when
    // empty, appended to `errors`.
    std::string out;
    // Where the standard error goes, appended to.
    std::string errors;
};

// Starts `argv` (argv[0] found on the PATH unless it holds a slash) with
// exactly `environment`; its pid, or 0 with `whyNot` saying why in one line.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const SpawnedOutput& output, std::string& whyNot);

// Runs `argv` as spawn_process() does and waits for it, at most `limit`;
// true when it exited with 0, else `whyNot` says what failed (a run that
// outlasts its limit is ended).
bool run_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const SpawnedOutput& output, std::chrono::milliseconds limit, std::string& whyNot);

// Reaps `pid` if it has ended; true when it has (or is no child of ours).
bool reaped(pid_t pid);

// Ends `pid`'s process group by SIGKILL and reaps `pid` (bounded); a pid
// of 0 is nothing.
void end_process_group(pid_t& pid);

// True once something accepts a connection on the unix socket at `path`.
bool socket_answers(const std::string& path);

}  // namespace testsig
