// A test program of its own for checks_in_child_test, which runs it and
// reads what it prints. The first tests of ChildProbe throw in the children
// of the support code (the one that runs checks, and the two that are
// killed mid-work), its last only says that it ran, and each says when its
// clean-up runs. Each test of ChildEnds ends its checks' child in a way of
// its own, or lets its checks return after a success or a skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "support/checks_in_child.h"
#include "support/killed_write.h"

namespace {

class ChildProbe : public ::testing::Test {
protected:
    void TearDown() override { std::puts("torn down"); }
};

}  // namespace

TEST_F(ChildProbe, ThrowsInTheChild) {
    testsig::check_in_child([] { throw std::runtime_error("thrown in the child"); }, testsig::checks_run_as_nobody());
}

TEST_F(ChildProbe, ThrowsInAChildThatWasToBeKilled) {
    EXPECT_FALSE(testsig::killed_inside([] { throw std::runtime_error("thrown before the kill"); }));
    EXPECT_FALSE(testsig::killed_at_file_size(1, [] { throw std::runtime_error("thrown before the limit"); }));
}

TEST_F(ChildProbe, RunsAfterTheThrow) { std::puts("the last test ran"); }

namespace {

void check_in_child(const std::function<void()>& checks) {
    testsig::check_in_child(checks, testsig::checks_run_as_nobody());
}

}  // namespace

TEST(ChildEnds, ByExitAfterAFailure) {
    check_in_child([] {
        ADD_FAILURE() << "failed before the exit";
        std::exit(0);
    });
}

TEST(ChildEnds, ByQuickExitAfterAFailure) {
    check_in_child([] {
        ADD_FAILURE() << "failed before the quick exit";
        ::_exit(0);
    });
}

TEST(ChildEnds, ByAThreadThatFailedAndExited) {
    check_in_child([] {
        std::thread([] {
            ADD_FAILURE() << "failed on a thread";
            std::exit(0);
        }).join();
    });
}

TEST(ChildEnds, ByASignalAfterAFailure) {
    check_in_child([] {
        ADD_FAILURE() << "failed before the kill";
        testsig::kill_this_process();
    });
}

TEST(ChildEnds, ByExitWithNoFailure) {
    check_in_child([] { std::exit(0); });
}

TEST(ChildEnds, AfterASuccess) {
    check_in_child([] { SUCCEED() << "succeeded in the child"; });
}

TEST(ChildEnds, AfterASkip) {
    check_in_child([] { GTEST_SKIP() << "skipped in the child"; });
}
