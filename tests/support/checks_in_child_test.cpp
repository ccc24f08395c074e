// The child that runs a test's checks: every failure there, on whichever
// thread, and whatever the checks throw, fails the test that runs them; the
// child runs nothing of GoogleTest's after them; checks that pass pass, a
// skip skips, and a child that ends inside its checks fails the test.
#include "support/checks_in_child.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/command_output.h"
#include "support/temp_dir.h"

namespace {

using Interception = ::testing::ScopedFakeTestPartResultReporter;

struct Failure {
    std::string file;
    int line;
    std::string message;
};

// What check_in_child reports in the test, caught as EXPECT_NONFATAL_FAILURE
// and its _ON_ALL_THREADS form catch it.
std::vector<Failure> failures_of(const std::function<void()>& checks, Interception::InterceptMode mode) {
    ::testing::TestPartResultArray results;
    {
        const Interception catcher(mode, &results);
        testsig::check_in_child(checks, testsig::checks_run_as_nobody());
    }
    std::vector<Failure> failures;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        EXPECT_TRUE(result.nonfatally_failed()) << result.message();
        failures.push_back({result.file_name() ? result.file_name() : "", result.line_number(), result.message()});
    }
    return failures;
}

constexpr Interception::InterceptMode interceptions[] = {Interception::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         Interception::INTERCEPT_ALL_THREADS};

const char* interception_name(Interception::InterceptMode mode) {
    return mode == Interception::INTERCEPT_ALL_THREADS ? "caught on every thread" : "caught on the test's thread";
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

// Each way the checks can fail comes back as one failure of the test, with
// the check's own file and line where the child knows them, and its words.
TEST(CheckInChild, EveryWayTheChecksFailFailsTheTest) {
    const struct {
        const char* what;
        std::function<void()> checks;
        int line;  // of the failing check; 0 where a throw has none
        const char* says;
    } cases[] = {
        {"a failing check", [] { EXPECT_EQ(1, 3) << "a check in the child"; }, __LINE__, "a check in the child"},
        {"a failing assertion", [] { ASSERT_TRUE(false) << "an assertion in the child"; }, __LINE__, "an assertion"},
        {"a failure on another thread", [] { std::thread([] { ADD_FAILURE() << "elsewhere"; }).join(); }, __LINE__,
         "elsewhere"},
        {"a std::exception thrown", [] { throw std::runtime_error("boom"); }, 0, "boom"},
        {"a constant text thrown", [] { throw "Error writing GS file"; }, 0, "Error writing GS file"},
        {"anything else thrown", [] { throw 42; }, 0, "unknown exception"},
    };
    for (const Interception::InterceptMode mode : interceptions)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + interception_name(mode));
            const std::vector<Failure> failures = failures_of(c.checks, mode);
            EXPECT_EQ(failures.size(), 1u);
            if (failures.size() != 1) continue;
            EXPECT_NE(failures[0].message.find(c.says), std::string::npos) << failures[0].message;
            if (c.line == 0) continue;
            EXPECT_EQ(failures[0].file, __FILE__);
            EXPECT_EQ(failures[0].line, c.line);
        }
}

// The failures come back in the order they happened, those before a throw
// with the throw after them.
TEST(CheckInChild, EveryFailureComesBackInItsOrder) {
    for (const Interception::InterceptMode mode : interceptions) {
        SCOPED_TRACE(interception_name(mode));
        const std::vector<Failure> failures = failures_of(
            [] {
                ADD_FAILURE() << "first";
                std::thread([] { ADD_FAILURE() << "second"; }).join();
                ADD_FAILURE() << "third";
                throw std::runtime_error("fourth");
            },
            mode);
        std::vector<std::string> order;
        for (const Failure& failure : failures)
            for (const char* word : {"first", "second", "third", "fourth"})
                if (failure.message.find(word) != std::string::npos) order.push_back(word);
        EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third", "fourth"}));
    }
}

// Checks that pass, on this thread and another, pass; they did run, in a
// process of their own, as nobody when root runs the test.
TEST(CheckInChild, ChecksThatPassPassAndRunInAChildOfTheirOwn) {
    testsig::TempDir dir(testsig::TempReach::every_user);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string ran = dir.file("ran");
    const bool as_nobody = testsig::checks_run_as_nobody();
    const uid_t user = as_nobody ? testsig::nobody_id : ::geteuid();
    int changed = 0;
    for (const Interception::InterceptMode mode : interceptions) {
        SCOPED_TRACE(interception_name(mode));
        std::filesystem::remove(ran);
        const std::vector<Failure> failures = failures_of(
            [&] {
                changed = 1;
                EXPECT_EQ(::geteuid(), user);
                std::thread([] { EXPECT_TRUE(true); }).join();
                testsig::write_bytes(ran, {'y'});
            },
            mode);
        EXPECT_TRUE(failures.empty()) << failures.front().message;
        EXPECT_EQ(testsig::read_bytes(ran), std::vector<uint8_t>{'y'});
        EXPECT_EQ(changed, 0);
    }
}

namespace {

volatile std::sig_atomic_t timer_signals = 0;

void count_timer_signal(int) { timer_signals = timer_signals + 1; }

// A timer signal every 2 ms whose handler breaks a blocked call with EINTR
// (no SA_RESTART), as a test of its own may set one, while it stands.
class InterruptingTimer {
public:
    InterruptingTimer() {
        struct sigaction action {};
        action.sa_handler = count_timer_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(SIGALRM, &action, &previous_);
        const itimerval every_2_ms{{0, 2000}, {0, 2000}};
        ::setitimer(ITIMER_REAL, &every_2_ms, nullptr);
    }
    ~InterruptingTimer() {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }
    InterruptingTimer(const InterruptingTimer&) = delete;
    InterruptingTimer& operator=(const InterruptingTimer&) = delete;

private:
    struct sigaction previous_ {};
};

// True when the test has no child left, ended or running, to wait for.
bool no_child_left() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

// A signal that interrupts the wait for the child is waited through: the
// child's checks that pass still pass, its exit code is its own, and it is
// reaped, not left behind.
TEST(CheckInChild, ASignalThatInterruptsTheWaitIsWaitedThrough) {
    const auto slow_checks = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
    timer_signals = 0;
    std::vector<Failure> failures;
    int exit_code = 0;
    {
        const InterruptingTimer timer;
        failures = failures_of(slow_checks, Interception::INTERCEPT_ALL_THREADS);
        exit_code = testsig::exit_code_of_child(
            [&] {
                slow_checks();
                return 7;
            },
            testsig::checks_run_as_nobody());
    }
    EXPECT_GT(timer_signals, 1) << "the timer never interrupted the wait";
    EXPECT_TRUE(failures.empty()) << failures.front().message;
    EXPECT_EQ(exit_code, 7);
    EXPECT_TRUE(no_child_left());
}

// A child that never ends is killed once its limit passes, is reaped, and
// the wait fails saying so, where it would otherwise wait for ever.
TEST(CheckInChild, AChildThatOutlivesItsLimitIsKilledAndTheWaitSaysSo) {
    const auto started = std::chrono::steady_clock::now();
    try {
        testsig::wait_status_of_child(
            [] {
                while (true) ::pause();
                return 0;
            },
            false, std::chrono::seconds(1));
        ADD_FAILURE() << "the wait for a child that never ends returned";
    } catch (const std::runtime_error& thrown) {
        EXPECT_STREQ(thrown.what(), "the test's child process did not end within 1 s and was killed");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(no_child_left());
}

// A program whose first tests throw in the children of the support code:
// each child ends there, so the last test runs once, in the program itself,
// each test's clean-up runs once, and there is one summary.
TEST(CheckInChild, AChildThatThrowsRunsNoOtherTest) {
    const testsig::CommandOutput run =
        testsig::output_of_command(std::string(CHECKS_IN_CHILD_PROBE) + " --gtest_filter='ChildProbe.*' 2>&1");
    ASSERT_TRUE(run.ran);
    EXPECT_FALSE(run.succeeded);
    const std::string& out = run.text;
    EXPECT_EQ(count_of(out, "tests from 1 test suite ran."), 1u) << out;
    EXPECT_EQ(count_of(out, "[ RUN      ] ChildProbe.RunsAfterTheThrow"), 1u) << out;
    EXPECT_EQ(count_of(out, "the last test ran"), 1u) << out;
    EXPECT_EQ(count_of(out, "torn down"), 3u) << out;
    EXPECT_EQ(count_of(out, "[  FAILED  ] ChildProbe.ThrowsInTheChild ("), 1u) << out;
    EXPECT_EQ(count_of(out, "[       OK ] ChildProbe.ThrowsInAChildThatWasToBeKilled"), 1u) << out;
    EXPECT_EQ(count_of(out, "[       OK ] ChildProbe.RunsAfterTheThrow"), 1u) << out;
    EXPECT_EQ(count_of(out, "thrown in the child"), 1u) << out;
}

// Each way the checks' child can end, as a test of the probe program of its
// own, whose result is read: a child whose checks returned passes its test
// after a success and skips it after a skip; one that ended inside them
// fails it, with the failures it had, then how it ended.
TEST(CheckInChild, AChildThatEndsInsideItsChecksFailsTheTestAndASkipSkipsIt) {
    constexpr char failed[] = "[  FAILED  ]";
    const struct {
        const char* test;
        const char* outcome;
        std::vector<std::string> says;  // in this order
    } cases[] = {
        {"ByExitAfterAFailure", failed,
         {"failed before the exit", "ended before its checks returned: it exited with 0"}},
        {"ByQuickExitAfterAFailure", failed,
         {"failed before the quick exit", "ended before its checks returned: it exited with 0"}},
        {"ByAThreadThatFailedAndExited", failed,
         {"failed on a thread", "ended before its checks returned: it exited with 0"}},
        {"ByASignalAfterAFailure", failed,
         {"failed before the kill", "ended before its checks returned: it was killed by signal 9"}},
        {"ByExitWithNoFailure", failed, {"ended before its checks returned: it exited with 0"}},
        {"AfterASuccess", "[       OK ]", {}},
        {"AfterASkip", "[  SKIPPED ]", {"skipped in the child"}},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("ChildEnds.") + c.test;
        SCOPED_TRACE(name);
        const testsig::CommandOutput run =
            testsig::output_of_command(std::string(CHECKS_IN_CHILD_PROBE) + " --gtest_filter=" + name + " 2>&1");
        ASSERT_TRUE(run.ran);
        const std::string& out = run.text;
        EXPECT_EQ(run.succeeded, c.outcome != failed) << out;
        EXPECT_EQ(count_of(out, std::string(c.outcome) + " " + name + " ("), 1u) << out;
        size_t at = 0;
        for (const std::string& words : c.says) {
            at = out.find(words, at);
            EXPECT_NE(at, std::string::npos) << words << " in " << out;
            if (at == std::string::npos) break;
        }
        if (c.outcome != failed) {
            EXPECT_EQ(count_of(out, "Failure"), 0u) << out;
        }
    }
}
