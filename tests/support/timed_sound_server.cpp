#include "support/timed_sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The PulseAudio client library that ALSA's plugin runs in the test hands
// its objects between its own thread and the caller's through atomics of
// its own code, which is not instrumented, so ThreadSanitizer sees races
// within it that are none. Only reports with a frame in that library are
// left out; the sanitizer reads this when the program starts.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:libpulsecommon\nrace:libpulse.so\n"; }
#endif

namespace testsig {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A daemon comes up in about a second; a capture delivers within two.
constexpr auto kStartLimit = 10s;
constexpr auto kCaptureLimit = 10s;
constexpr auto kReapLimit = 5s;
constexpr auto kPoll = 20ms;

// True once something accepts a connection on the unix socket at `path`.
bool answers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Reaps `pid` if it has ended; true when it has (or is no child of ours).
bool reaped(pid_t pid) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    return got == pid || (got < 0 && errno == ECHILD);
}

// The program `name` as the PATH finds it, or empty.
std::string program_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

uint64_t file_size(const std::string& path) {
    std::error_code missing;
    const uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

}  // namespace

Sounding sounding(const Samples& samples, int rate, double level) {
    const size_t window = std::max<size_t>(1, size_t(rate) / 200);
    Sounding found;
    bool any = false;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double power = 0;
        for (size_t i = at; i < at + window; ++i) power += double(samples[i]) * samples[i];
        if (power / double(window) <= level * level) continue;
        if (!any) found.first = at;
        any = true;
        found.end = at + window;
    }
    return found;
}

void end_process_group(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    for (const auto until = Clock::now() + kReapLimit; !reaped(pid) && Clock::now() < until;)
        std::this_thread::sleep_for(kPoll);
    pid = 0;
}

TimedSoundServer::TimedSoundServer() {
    for (const char* folder : {"home", "runtime", "config", "state"})
        std::filesystem::create_directories(dir_.path() / folder);
    ::chmod(dir_.file("runtime").c_str(), 0700);
    std::ofstream(dir_.file("client.conf")) << "autospawn = no\n";
    start();
}

TimedSoundServer::~TimedSoundServer() {
    end_process_group(monitor_);
    end_process_group(daemon_);
}

std::vector<std::string> TimedSoundServer::environment(bool client) const {
    std::vector<std::string> variables = {
        "HOME=" + dir_.file("home"),
        "XDG_RUNTIME_DIR=" + dir_.file("runtime"),
        "XDG_CONFIG_HOME=" + dir_.file("config"),
        "PULSE_RUNTIME_PATH=" + dir_.file("runtime"),
        "PULSE_STATE_PATH=" + dir_.file("state"),
        "PULSE_COOKIE=" + dir_.file("cookie"),
        "PULSE_CLIENTCONFIG=" + dir_.file("client.conf"),
        "LANG=C",
    };
    if (const char* path = std::getenv("PATH")) variables.push_back(std::string("PATH=") + path);
    if (client) variables.push_back("PULSE_SERVER=" + address());
    return variables;
}

pid_t TimedSoundServer::spawn(const std::vector<std::string>& argv, const std::string& out, bool client) {
    const std::string program = program_path(argv[0]);
    if (program.empty()) {
        whyNot_ = "cannot start " + argv[0] + ": " + std::strerror(ENOENT);
        return 0;
    }
    const std::vector<std::string> variables = environment(client);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& variable : variables) env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const std::string log = dir_.file("server.log");
    const std::string output = out.empty() ? log : out;
    const int outputFlags = O_WRONLY | O_CREAT | (out.empty() ? O_APPEND : O_TRUNC);

    // The child reports a failed exec through this pipe, which an exec that
    // works closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        whyNot_ = "cannot start " + argv[0] + ": " + std::strerror(errno);
        return 0;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the exec. A group of its own,
        // so that whatever it starts ends with it, and killed with the test
        // however the test ends.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int to = ::open(output.c_str(), outputFlags, 0600);
        const int errors = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in >= 0 && to >= 0 && errors >= 0 && ::dup2(in, 0) >= 0 && ::dup2(to, 1) >= 0 && ::dup2(errors, 2) >= 0)
            ::execve(program.c_str(), args.data(), env.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        whyNot_ = "cannot start " + argv[0] + ": " + std::strerror(errno);
        ::close(report[0]);
        return 0;
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == ssize_t(sizeof error)) {
        pid_t failed = pid;
        end_process_group(failed);
        whyNot_ = "cannot start " + argv[0] + ": " + std::strerror(error);
        return 0;
    }
    return pid;
}

std::string TimedSoundServer::log_tail() const {
    std::ifstream in(dir_.file("server.log"));
    std::string line;
    std::string last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? "" : " (" + last + ")";
}

bool TimedSoundServer::start() {
    end_process_group(monitor_);
    end_process_group(daemon_);
    whyNot_.clear();
    // sun_path holds 108 bytes with the terminating zero.
    if (socket().size() >= sizeof(sockaddr_un::sun_path)) {
        whyNot_ = "the server's socket path is too long: " + socket();
        return false;
    }
    std::filesystem::remove(socket());
    const std::string sink = "module-null-sink sink_name=out rate=" + std::to_string(kSinkRate) +
                             " channels=" + std::to_string(kSinkChannels);
    const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket();
    const pid_t pid = spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                             "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "--load=" + sink,
                             "--load=" + protocol},
                            "", false);
    if (pid == 0) {
        whyNot_ = "no timed sound server: " + whyNot_;
        return false;
    }
    for (const auto until = Clock::now() + kStartLimit; Clock::now() < until;) {
        if (answers(socket())) {
            daemon_ = pid;
            if (listen()) return true;
            end_process_group(daemon_);
            whyNot_ = "no timed sound server: " + whyNot_;
            return false;
        }
        if (reaped(pid)) {
            whyNot_ = "no timed sound server: pulseaudio ended at its start" + log_tail();
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    pid_t late = pid;
    end_process_group(late);
    whyNot_ = "no timed sound server: pulseaudio did not answer within 10 s" + log_tail();
    return false;
}

void TimedSoundServer::kill() {
    end_process_group(daemon_);
    end_process_group(monitor_);
}

bool TimedSoundServer::listen() {
    monitorFile_ = dir_.file("monitor-" + std::to_string(++starts_) + ".raw");
    captureStart_ = 0;
    captureEnd_.reset();
    monitor_ = spawn({"parec", "-d", "out.monitor", "--latency-msec=20", "--raw", "--format=s16le",
                      "--rate=" + std::to_string(kSinkRate), "--channels=" + std::to_string(kSinkChannels)},
                     monitorFile_, true);
    if (monitor_ == 0) return false;
    for (const auto until = Clock::now() + kCaptureLimit; Clock::now() < until;) {
        if (file_size(monitorFile_) > 0) return true;
        if (reaped(monitor_)) {
            monitor_ = 0;
            whyNot_ = "its monitor's capture ended before it delivered" + log_tail();
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    end_process_group(monitor_);
    whyNot_ = "its monitor's capture delivered nothing within 10 s";
    return false;
}

uint64_t TimedSoundServer::heard_bytes() const { return file_size(monitorFile_) / 2 * 2; }

bool TimedSoundServer::start_capture() {
    if (!running()) {
        whyNot_ = "the server does not run";
        return false;
    }
    captureStart_ = heard_bytes();
    captureEnd_.reset();
    return true;
}

Samples TimedSoundServer::captured() const {
    if (monitorFile_.empty()) return {};
    const uint64_t end = captureEnd_ ? *captureEnd_ : heard_bytes();
    if (end <= captureStart_) return {};
    std::ifstream in(monitorFile_, std::ios::binary);
    in.seekg(std::streamoff(captureStart_));
    Samples samples(size_t(end - captureStart_) / 2);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    samples.resize(size_t(in.gcount()) / 2);
    return samples;
}

void TimedSoundServer::stop_capture() {
    if (!captureEnd_) captureEnd_ = heard_bytes();
}

bool TimedSoundServer::play(const std::string& path, std::chrono::milliseconds limit) {
    pid_t player = spawn({"paplay", path}, "", true);
    if (player == 0) return false;
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        int status = 0;
        const pid_t got = ::waitpid(player, &status, WNOHANG);
        if (got == player) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (got < 0) return false;
        std::this_thread::sleep_for(kPoll);
    }
    end_process_group(player);
    return false;
}

void TimedSoundTest::SetUp() {
    server_.emplace();
    if (!server_->running()) {
        const std::string why = server_->why_not();
        server_.reset();
        if (std::getenv("CI")) FAIL() << why << " (CI must have one)";
        GTEST_SKIP() << why;
    }
    alsa_.emplace(AlsaDefault::sound_server, server_->socket());
}

}  // namespace testsig
