// Runs a test's GoogleTest checks in a forked child process, as nobody when
// asked (child_as_plain_user.h), and reports each check that failed there
// again in the test itself, with its file and line: failures on every
// thread of the child, and whatever the checks throw, as a failure with
// its text. A success there is nothing more; a skip there skips the test
// (as GTEST_SKIP in any helper, it returns from this call only, so a test
// that goes on after it asks IsSkipped()). A child that ends before its
// checks returned, by an exit, a signal or a thread that ended it, fails
// the test with how it ended, after the failures it had so far.
// Whatever the checks change in memory stays in the child, so the test
// looks at the files they leave from its own process afterwards. The child
// leaves by _exit once the checks end: it never returns into GoogleTest or
// into Qt's event loop, so it runs no other test and none of the test's
// clean-up. Threads the checks start end before they return. Called on the
// test's thread, where the failures are reported.
#pragma once

#include <functional>

#include "support/child_as_plain_user.h"

namespace testsig {

void check_in_child(const std::function<void()>& checks, bool as_nobody);

}  // namespace testsig
