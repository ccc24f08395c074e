// Runs a check in a child process as a user that file permissions bind.
// Root passes every permission check, so a test of what a user may not do
// makes its child the user nobody when root runs it; any other user stays
// who it is. Whatever such a child reaches must be open to nobody: a folder
// made by TempDir with TempReach::every_user, and a program copied there.
#pragma once

#include <chrono>
#include <functional>

namespace testsig {

// The user and group id of nobody.
inline constexpr unsigned nobody_id = 65534;

// True when root runs the test, so its checks of permissions run as nobody.
bool checks_run_as_nobody();

// Runs body in a forked child, as nobody when as_nobody, and gives the
// child's wait status as waitpid gives it, or -1 when the child could not
// be waited for. The child exits with body's result (body may also exec
// another program or end the child itself), 124 when body threw, 125 when
// it could not become nobody. The child leaves by _exit, thrown at or not,
// so none of the test's clean-up runs twice and GoogleTest runs nothing
// more there. A child that has not ended within `limit` is killed, and the
// call throws saying so: a child's checks end in seconds, and one that runs
// for minutes waits for something that never comes.
int wait_status_of_child(const std::function<int()>& body, bool as_nobody,
                         std::chrono::seconds limit = std::chrono::seconds(120));

// The same, as the child's exit code, or -1 when it did not exit normally.
int exit_code_of_child(const std::function<int()>& body, bool as_nobody);

}  // namespace testsig
