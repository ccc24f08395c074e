// Runs a test's GoogleTest checks in a forked child process, as nobody when
// asked (child_as_plain_user.h), and reports each check that failed there
// again in the test itself, with its file and line. Whatever the checks
// change in memory stays in the child, so the test looks at the files they
// leave from its own process afterwards. The child leaves by _exit: it never
// returns into GoogleTest or into Qt's event loop. Called from the test's
// own thread, as the checks' failures are caught on the thread that runs them.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_as_plain_user.h"

namespace testsig {

inline void check_in_child(const std::function<void()>& checks, bool as_nobody) {
    // A file without a name: the child writes it through the descriptor it
    // inherits, whoever it has become, and unlike a pipe it cannot fill up
    // while the test waits for the child to end.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> failures(std::tmpfile(), &std::fclose);
    ASSERT_NE(failures, nullptr);
    const int code = exit_code_of_child(
        [&] {
            ::testing::TestPartResultArray results;
            {
                const ::testing::ScopedFakeTestPartResultReporter catcher(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                checks();
            }
            // Each failure as its file, line and message, each ended by a NUL.
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult& failure = results.GetTestPartResult(i);
                const std::string line = std::to_string(failure.line_number());
                for (const char* field : {failure.file_name() ? failure.file_name() : "", line.c_str(), failure.message()})
                    std::fwrite(field, 1, std::char_traits<char>::length(field) + 1, failures.get());
            }
            return std::fflush(failures.get()) == 0 ? 0 : 1;
        },
        as_nobody);
    EXPECT_EQ(code, 0) << "the checks' child: 1 could not report, 125 could not become nobody, -1 was killed";
    std::rewind(failures.get());
    std::vector<std::string> fields(1);  // the last one, after the last NUL, stays empty
    for (int c; (c = std::fgetc(failures.get())) != EOF;) {
        if (c == '\0') fields.emplace_back();
        else fields.back() += static_cast<char>(c);
    }
    for (size_t i = 0; i + 3 < fields.size(); i += 3)
        ADD_FAILURE_AT(fields[i].c_str(), std::stoi(fields[i + 1])) << fields[i + 2];
}

}  // namespace testsig
