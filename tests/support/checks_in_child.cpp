#include "support/checks_in_child.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace testsig {
namespace {

using Interception = ::testing::ScopedFakeTestPartResultReporter;

// Runs the checks and gathers what failed in them, on any thread, into
// `failures`; a throw is one failure more, after those before it.
void catch_failures(const std::function<void()>& checks, ::testing::TestPartResultArray& failures) {
    // Other threads report to the catcher of every thread. This thread
    // reports to a catcher of its own thread first when the test has one
    // (EXPECT_NONFATAL_FAILURE), so a catcher of this thread comes too.
    const Interception every_thread(Interception::INTERCEPT_ALL_THREADS, &failures);
    const Interception this_thread(Interception::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    try {
        checks();
    } catch (const std::exception& thrown) {
        ADD_FAILURE() << "The checks threw: " << thrown.what();
    } catch (const char* thrown) {
        ADD_FAILURE() << "The checks threw: " << thrown;
    } catch (...) {
        ADD_FAILURE() << "The checks threw an unknown exception";
    }
}

// Each failure as its file, line and message, each ended by a NUL.
bool write_failures(const ::testing::TestPartResultArray& failures, std::FILE* file) {
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
        const std::string line = std::to_string(failure.line_number());
        for (const char* field : {failure.file_name() ? failure.file_name() : "", line.c_str(), failure.message()})
            std::fwrite(field, 1, std::char_traits<char>::length(field) + 1, file);
    }
    return std::fflush(file) == 0;
}

// The fields written, the empty one after the last NUL included.
std::vector<std::string> read_fields(std::FILE* file) {
    std::rewind(file);
    std::vector<std::string> fields(1);
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\0') fields.emplace_back();
        else fields.back() += static_cast<char>(c);
    }
    return fields;
}

}  // namespace

void check_in_child(const std::function<void()>& checks, bool as_nobody) {
    // A file without a name: the child writes it through the descriptor it
    // inherits, whoever it has become, and unlike a pipe it cannot fill up
    // while the test waits for the child to end.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> failures(std::tmpfile(), &std::fclose);
    ASSERT_NE(failures, nullptr);
    const int code = exit_code_of_child(
        [&] {
            ::testing::TestPartResultArray caught;
            catch_failures(checks, caught);
            return write_failures(caught, failures.get()) ? 0 : 1;
        },
        as_nobody);
    EXPECT_EQ(code, 0) << "the checks' child: 1 could not report, 124 threw while it reported, 125 could not become "
                          "nobody, -1 was killed";
    const std::vector<std::string> fields = read_fields(failures.get());
    for (size_t i = 0; i + 3 < fields.size(); i += 3)
        ADD_FAILURE_AT(fields[i].c_str(), std::stoi(fields[i + 1])) << fields[i + 2];
}

}  // namespace testsig
