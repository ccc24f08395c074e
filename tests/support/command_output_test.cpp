// A command's output as a test reads it: what it printed and whether it
// succeeded, and a command that outlives its limit is killed, with what it
// started, instead of holding up the test.
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(CommandOutput, GivesWhatTheCommandPrintedAndWhetherItSucceeded) {
    const testsig::CommandOutput good = testsig::output_of_command("echo printed");
    EXPECT_TRUE(good.ran && good.succeeded);
    EXPECT_EQ(good.text, "printed\n");
    const testsig::CommandOutput bad = testsig::output_of_command("exit 3");
    EXPECT_TRUE(bad.ran);
    EXPECT_FALSE(bad.succeeded);
}

TEST(CommandOutput, ACommandPastItsLimitIsKilledWithWhatItStartedAndSaysSo) {
    const auto started = std::chrono::steady_clock::now();
    const testsig::CommandOutput run = testsig::output_of_command("echo begun; sleep 60", std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.text, "begun\n\n[the command did not end within 1 s and was killed]\n");
    // A sleep left in the background keeps the output open after the shell
    // has ended; it goes at the limit too.
    const testsig::CommandOutput held =
        testsig::output_of_command("sleep 60 & echo left", std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    EXPECT_FALSE(held.succeeded);
}

}  // namespace
