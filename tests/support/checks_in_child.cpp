#include "support/checks_in_child.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsig {
namespace {

using Interception = ::testing::ScopedFakeTestPartResultReporter;

// What the child tells the test, a record at a time as it happens: its
// kind, file, line and message, each field ended by a NUL. The record of
// the kind kReturned comes once the checks returned; a child that ends
// without it ended inside them.
constexpr char kFailure[] = "failure";
constexpr char kSkip[] = "skip";
constexpr char kReturned[] = "returned";

// Writes each record whole, at once, with no buffer of its own in between,
// to a descriptor the test shares: whatever ends the child, what it wrote
// before stays written. Any thread may write.
class RecordWriter {
public:
    explicit RecordWriter(int descriptor) : descriptor_(descriptor) {}

    void Write(const char* kind, const char* file, int line, const char* message) {
        std::string record;
        for (const std::string& field : {std::string(kind), std::string(file), std::to_string(line), std::string(message)})
            record.append(field).push_back('\0');
        const std::lock_guard lock(mutex_);
        for (size_t done = 0; written_ && done < record.size();) {
            const ssize_t n = ::write(descriptor_, record.data() + done, record.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR) written_ = false;
        }
    }

    bool WroteAll() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    const int descriptor_;
    std::mutex mutex_;
    bool written_ = true;
};

// Sends each failure and skip reported while it stands to the writer as
// its record; a success sends nothing. The child makes it before the
// checks start and leaves by _exit with it standing, so no report meets it
// half made or half undone, and the array it would keep is never used.
class Sender final : public Interception {
public:
    Sender(InterceptMode mode, RecordWriter& writer) : Interception(mode, nullptr), writer_(writer) {}

    void ReportTestPartResult(const ::testing::TestPartResult& result) override {
        const char* kind = result.failed() ? kFailure : result.skipped() ? kSkip : nullptr;
        if (kind) writer_.Write(kind, result.file_name() ? result.file_name() : "", result.line_number(), result.message());
    }

private:
    RecordWriter& writer_;
};

// The child: runs the checks, sending what they report on any thread; a
// throw is one failure more, after those before it.
[[noreturn]] void run_in_child(const std::function<void()>& checks, int descriptor) {
    RecordWriter writer(descriptor);
    // Other threads report to the catcher of every thread. This thread
    // reports to a catcher of its own thread first when the test has one
    // (EXPECT_NONFATAL_FAILURE), so a catcher of this thread comes too.
    const Sender every_thread(Interception::INTERCEPT_ALL_THREADS, writer);
    const Sender this_thread(Interception::INTERCEPT_ONLY_CURRENT_THREAD, writer);
    try {
        checks();
    } catch (const std::exception& thrown) {
        ADD_FAILURE() << "The checks threw: " << thrown.what();
    } catch (const char* thrown) {
        ADD_FAILURE() << "The checks threw: " << thrown;
    } catch (...) {
        ADD_FAILURE() << "The checks threw an unknown exception";
    }
    writer.Write(kReturned, "", 0, "");
    ::_exit(writer.WroteAll() ? 0 : 1);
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

// How the child ended, from its wait status, in the test's words.
std::string how_it_ended(int status) {
    if (status == -1) return "could not be waited for";
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status)) return "ended with the wait status " + std::to_string(status);
    const int code = WEXITSTATUS(status);
    const char* why = code == 1     ? " (it could not write what the checks reported)"
                      : code == 124 ? " (it threw while it reported)"
                      : code == 125 ? " (it could not become nobody)"
                                    : "";
    return "exited with " + std::to_string(code) + why;
}

}  // namespace

void check_in_child(const std::function<void()>& checks, bool as_nobody) {
    // A file without a name: the child writes it through the descriptor it
    // inherits, whoever it has become, and unlike a pipe it cannot fill up
    // while the test waits for the child to end.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> records(std::tmpfile(), &std::fclose);
    ASSERT_NE(records, nullptr);
    const int descriptor = ::fileno(records.get());
    const int status = wait_status_of_child([&]() -> int { run_in_child(checks, descriptor); }, as_nobody);
    bool returned = false;
    std::string skipped;
    const std::vector<std::string> fields = read_fields(records.get());
    for (size_t i = 0; i + 4 < fields.size(); i += 4) {
        const std::string& kind = fields[i];
        if (kind == kFailure) ADD_FAILURE_AT(fields[i + 1].c_str(), std::stoi(fields[i + 2])) << fields[i + 3];
        if (kind == kSkip && skipped.empty()) skipped = fields[i + 1] + ":" + fields[i + 2] + ": " + fields[i + 3];
        if (kind == kReturned) returned = true;
    }
    const bool exited_cleanly = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!returned) ADD_FAILURE() << "The checks' child ended before its checks returned: it " << how_it_ended(status);
    else if (!exited_cleanly) ADD_FAILURE() << "The checks' child " << how_it_ended(status) << " after its checks returned";
    if (!skipped.empty()) GTEST_SKIP() << "The checks skipped the test at " << skipped;
}

}  // namespace testsig
