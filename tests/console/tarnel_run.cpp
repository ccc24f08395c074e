#include "tarnel_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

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

}  // namespace

RunResult run_tarnel(const std::string& directory, const std::vector<std::string>& arguments, bool as_nobody) {
    const int out_fd = temp_fd();
    const int err_fd = temp_fd();
    std::vector<char*> argv;
    std::string program = TARNEL_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (as_nobody && (::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0)) ::_exit(125);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    RunResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
        if (end == digits || out.compare(end, after.size(), after) != 0) continue;
        masked.append(out, copied, digits - copied);
        masked.push_back('N');
        copied = end;
    }
    masked.append(out, copied, std::string::npos);
    return masked;
}

}  // namespace tarnel_test
