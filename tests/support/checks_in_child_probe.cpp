// A test program of its own for checks_in_child_test, which runs it and
// reads what it prints: its first test throws in the child that runs its
// checks, its second only says that it ran, and each says when its
// clean-up runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "support/checks_in_child.h"

namespace {

class ChildProbe : public ::testing::Test {
protected:
    void TearDown() override { std::puts("torn down"); }
};

}  // namespace

TEST_F(ChildProbe, ThrowsInTheChild) {
    testsig::check_in_child([] { throw std::runtime_error("thrown in the child"); }, testsig::checks_run_as_nobody());
}

TEST_F(ChildProbe, RunsAfterTheThrow) { std::puts("the second test ran"); }
