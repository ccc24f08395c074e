/*
 * Runs the built tarnel as a child process and collects its exit code and both output streams, and
 * blanks the changing time figure in its output. run_tarnel sends stdout and stderr to two
 * unlinked temporary files, runs the child, then rewinds and reads both files. With as_nobody it
 * runs a copy made once per test process in a folder every user may enter.
 */
#include "tarnel_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/child_as_plain_user.h"
#include "support/temp_dir.h"

namespace tarnel_test {

namespace {

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Both outputs go to files, so that a child printing much on one stream
// cannot block while the parent waits on the other.
int temp_fd() {
    char name[] = "/tmp/tarnel-out-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
    return fd;
}

// The program copied once per test process into a folder every user may
// enter; it links the project's libraries statically, so the copy runs
// anywhere.
const std::string& tarnel_open_to_every_user() {
    static const testsig::TempDir folder(testsig::TempReach::every_user);
    // Built on the first call only, so every later call gets the same copy and copy_file never
    // meets its own earlier target.
    static const std::string copy = [] {
        const std::filesystem::path to = folder.path() / "tarnel";
        std::filesystem::copy_file(TARNEL_PROGRAM, to);
        std::filesystem::permissions(to, std::filesystem::perms(0755));
        return to.string();
    }();
    return copy;
}

}  // namespace

RunResult run_tarnel(const std::string& directory, const std::vector<std::string>& arguments, bool as_nobody) {
    const int out_fd = temp_fd();
    const int err_fd = temp_fd();
    std::vector<char*> argv;
    std::string program = as_nobody ? tarnel_open_to_every_user() : TARNEL_PROGRAM;
    argv.push_back(program.data());
    // execv takes non-const char*, so the arguments are copied; the copies must live until the
    // child has called execv.
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    RunResult result;
    result.exit_code = testsig::exit_code_of_child(
        [&] {
            // 126 and 127 tell a failed chdir apart from a failed execv in the exit code.
            if (::chdir(directory.c_str()) != 0) return 126;
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            ::execv(argv[0], argv.data());
            return 127;
        },
        as_nobody);
    ::lseek(out_fd, 0, SEEK_SET);
    ::lseek(err_fd, 0, SEEK_SET);
    result.out = read_all(out_fd);
    result.err = read_all(err_fd);
    ::close(out_fd);
    ::close(err_fd);
    return result;
}

std::string mask_time(const std::string& out) {
    static const std::string before = "Time spent ... ";
    static const std::string after = " seconds !!";
    std::string masked;
    size_t copied = 0;
    for (size_t at = out.find(before); at != std::string::npos; at = out.find(before, at + 1)) {
        const size_t digits = at + before.size();
        size_t end = digits;
        while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
        // Only a full match is masked: "Time spent ... 12 seconds !!" becomes "Time spent ... N
        // seconds !!", while "Time spent ... x" stays as it is.
        if (end == digits || out.compare(end, after.size(), after) != 0) continue;
        masked.append(out, copied, digits - copied);
        masked.push_back('N');
        copied = end;
    }
    masked.append(out, copied, std::string::npos);
    return masked;
}

}  // namespace tarnel_test
