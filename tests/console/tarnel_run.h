// Runs the built tarnel program as a child process in a directory of the
// test's choosing and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace tarnel_test {

struct RunResult {
    int exit_code = -1;  // -1: it did not exit normally
    std::string out;
    std::string err;
};

// With as_nobody the child gives up root first and runs as the user nobody
// (a root process may write anywhere, so a read-only folder needs a plain
// user to be one); it fails the run when that is not possible. nobody runs
// a copy of the program in a folder every user may enter, as the build tree
// may lie in one closed to others; the directory must be open to nobody
// too (testsig::TempReach::every_user).
RunResult run_tarnel(const std::string& directory, const std::vector<std::string>& arguments,
                     bool as_nobody = false);

// The output with the seconds of the time line replaced by "N".
std::string mask_time(const std::string& out);

}  // namespace tarnel_test
