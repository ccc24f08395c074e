// A test program of its own for checks_in_child_test, which runs it and
// reads what it prints: its first tests throw in the children of the
// support code (the one that runs checks, and the two that are killed
// mid-work), its last only says that it ran, and each says when its
// clean-up runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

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
