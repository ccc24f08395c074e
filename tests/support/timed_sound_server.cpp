#include "support/timed_sound_server.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/spawned_process.h"

// ThreadSanitizer sees only what the sound servers' client libraries do
// through the functions it intercepts, not their own atomics. PulseAudio's
// client makes its mutexes in code of its own and then locks them, so the
// sanitizer takes two lockings of one for a race: reports whose stack
// passes through pa_mutex_lock are left out, and only those, so that a race
// between two of our threads stays reported even where it is reached
// inside a library. (PipeWire's own ALSA plugin does not run under the
// sanitizer at all: see TimedSoundFixture::StartServer.) The sanitizer
// reads this when the program starts.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
#endif

// JACK's client library keeps, for good, what it made of a port connection
// of a client whose server died (the list entry and the port it names):
// closing the client frees the rest, and the program has no handle on
// these two. Only those two are left out of the leak reports.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:jack_client_handle_port_connection\nleak:jack_port_new\n";
}
#endif

namespace testsig {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server comes up in about a second; a capture delivers within two. A
// JACK server waits for a name of the pool that no other test holds, and
// for a free place among the servers that the machine runs (see
// TimedSoundServer::take_jack_name).
constexpr auto kStartLimit = 10s;
constexpr auto kJackStartLimit = 60s;
constexpr auto kJackEndLimit = 2s;
constexpr auto kCaptureLimit = 10s;
constexpr auto kToolLimit = 10s;
constexpr auto kServerPoll = 20ms;

// Where scripts/setup unpacks PipeWire's own ALSA plugin.
constexpr const char* kPipeWireAlsaDir = "/usr/local/lib/kuvo-tests/pipewire-alsa";
// The JACK client that hears the JACK server's sink.
constexpr const char* kJackMonitorName = "kuvo_monitor";
// The program's name in the JACK clients a test opens through ALSA.
char jackClientProgram[] = "kuvo-test";

uint64_t file_size(const std::string& path) {
    std::error_code missing;
    const uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

// The folder of PipeWire's unpacked ALSA plugin libraries, or empty.
std::string pipewire_alsa_libraries() {
    std::error_code error;
    const std::filesystem::path lib = std::filesystem::path(kPipeWireAlsaDir) / "usr" / "lib";
    for (const auto& arch : std::filesystem::directory_iterator(lib, error)) {
        const auto folder = arch.path() / "alsa-lib";
        if (std::filesystem::exists(folder / "libasound_module_pcm_pipewire.so")) return folder.string();
    }
    return {};
}

// jackd keeps a list of the servers that run in a shared memory of each
// user's, with room for 8, and takes a server that was killed off that
// list only when a server of the same name starts. So the tests' servers
// take their names from a pool smaller than that list, each held by one
// server object at a time (a lock on a file of its own, which the system
// lets go when the test process ends, however it ends), and end by SIGTERM
// where they can, which takes them off the list.
constexpr int kJackNames = 6;
std::string jack_pool_name(int index) { return "kuvo-timed-" + std::to_string(index); }
std::string jack_lock_path(int index) {
    return (std::filesystem::temp_directory_path() /
            ("kuvo-timed-jack-" + std::to_string(::getuid()) + "-" + std::to_string(index) + ".lock"))
        .string();
}

}  // namespace

std::vector<SoundServerKind> every_sound_server() {
    return {SoundServerKind::pulseaudio, SoundServerKind::pipewire, SoundServerKind::pipewire_alsa,
            SoundServerKind::jack};
}

std::string test_name_of(SoundServerKind kind) {
    switch (kind) {
        case SoundServerKind::pulseaudio: return "PulseAudio";
        case SoundServerKind::pipewire: return "PipeWire";
        case SoundServerKind::pipewire_alsa: return "PipeWireAlsa";
        case SoundServerKind::jack: return "Jack";
    }
    return "Unknown";
}

std::string name_of(SoundServerKind kind) {
    switch (kind) {
        case SoundServerKind::pulseaudio: return "PulseAudio";
        case SoundServerKind::pipewire: return "PipeWire";
        case SoundServerKind::pipewire_alsa: return "PipeWire's ALSA plugin";
        case SoundServerKind::jack: return "JACK";
    }
    return "an unknown server";
}

void PrintTo(SoundServerKind kind, std::ostream* out) { *out << test_name_of(kind); }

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

TimedSoundServer::TimedSoundServer(SoundServerKind kind, TimedServerOptions options) : kind_(kind), options_(options) {
    for (const char* folder : {"home", "runtime", "config", "state"})
        std::filesystem::create_directories(dir_.path() / folder);
    ::chmod(dir_.file("runtime").c_str(), 0700);
    std::ofstream(dir_.file("client.conf")) << "autospawn = no\n";
    std::ofstream(dir_.file("asound.conf")) << alsa_config_text();
    start();
}

TimedSoundServer::~TimedSoundServer() {
    end_all(true);
    if (jackLock_ >= 0) ::close(jackLock_);
}

void TimedSoundServer::end_all(bool gently) {
    // A server that dies goes as one, the processes that carry its sound at
    // once and before the monitor that hears it: the capture then holds all
    // that the server played, whichever of them the clients talk to. (The
    // bus of PipeWire's session, which it started first, goes last.)
    if (!gently && kind_ != SoundServerKind::jack)
        for (size_t i = processes_.size() > 1 ? 1 : 0; i < processes_.size(); ++i) ::kill(-processes_[i], SIGKILL);
    end_process_group(monitor_);
    if (gently && kind_ == SoundServerKind::jack && !processes_.empty()) {
        const pid_t jackd = processes_.front();
        ::kill(jackd, SIGCONT);
        ::kill(jackd, SIGTERM);
        for (const auto until = Clock::now() + kJackEndLimit; !reaped(jackd) && Clock::now() < until;)
            std::this_thread::sleep_for(kServerPoll);
    }
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) end_process_group(*it);
    processes_.clear();
    stalled_ = false;
}

bool TimedSoundServer::take_jack_name() {
    if (jackLock_ >= 0) return true;
    for (int index = 1; index <= kJackNames; ++index) {
        const int fd = ::open(jack_lock_path(index).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            jackLock_ = fd;
            jackName_ = jack_pool_name(index);
            return true;
        }
        ::close(fd);
    }
    return false;
}

std::string TimedSoundServer::socket() const {
    switch (kind_) {
        case SoundServerKind::pulseaudio: return dir_.file("pulse.sock");
        case SoundServerKind::pipewire:
        case SoundServerKind::pipewire_alsa: return dir_.file("runtime/pulse/native");
        case SoundServerKind::jack: return {};
    }
    return {};
}

std::string TimedSoundServer::alsa_config_text() const {
    switch (kind_) {
        case SoundServerKind::pulseaudio:
        case SoundServerKind::pipewire: {
            const std::string server = "server \"" + address() + "\"";
            return "pcm.!default { type pulse; " + server + " }\nctl.!default { type pulse; " + server + " }\n";
        }
        case SoundServerKind::pipewire_alsa: {
            const std::string lib = pipewire_alsa_libraries();
            return "pcm_type.pipewire { lib \"" + lib + "/libasound_module_pcm_pipewire.so\" }\n" +
                   "ctl_type.pipewire { lib \"" + lib + "/libasound_module_ctl_pipewire.so\" }\n" +
                   "pcm.!default { type pipewire; playback_node \"-1\"; capture_node \"-1\" }\n" +
                   "ctl.!default { type pipewire }\n";
        }
        case SoundServerKind::jack: {
            const std::string monitor = kJackMonitorName;
            return "pcm.rawjack { type jack; playback_ports { 0 \"" + monitor + ":in_1\" 1 \"" + monitor +
                   ":in_2\" }; capture_ports { 0 \"" + monitor + ":out\" } }\n" +
                   "pcm.!default { type plug; slave.pcm \"rawjack\" }\n";
        }
    }
    return {};
}

AlsaServerDefault TimedSoundServer::alsa_default() const {
    AlsaServerDefault result{alsa_config_text(), {}};
    switch (kind_) {
        case SoundServerKind::pulseaudio:
        case SoundServerKind::pipewire:
            result.variables = {{"PULSE_CLIENTCONFIG", dir_.file("client.conf")},
                                {"PULSE_COOKIE", dir_.file("cookie")}};
            break;
        case SoundServerKind::pipewire_alsa: result.variables = {{"PIPEWIRE_RUNTIME_DIR", dir_.file("runtime")}}; break;
        case SoundServerKind::jack:
            result.variables = {{"JACK_DEFAULT_SERVER", jackName_}, {"JACK_NO_START_SERVER", "1"}};
            break;
    }
    return result;
}

std::vector<std::string> TimedSoundServer::environment(bool client) const {
    std::vector<std::string> variables = {
        "HOME=" + dir_.file("home"),
        "XDG_RUNTIME_DIR=" + dir_.file("runtime"),
        "XDG_CONFIG_HOME=" + dir_.file("config"),
        "XDG_STATE_HOME=" + dir_.file("state"),
        "PULSE_STATE_PATH=" + dir_.file("state"),
        "PULSE_COOKIE=" + dir_.file("cookie"),
        "PULSE_CLIENTCONFIG=" + dir_.file("client.conf"),
        "LANG=C",
    };
    if (const char* path = std::getenv("PATH")) variables.push_back(std::string("PATH=") + path);
    switch (kind_) {
        case SoundServerKind::pulseaudio: variables.push_back("PULSE_RUNTIME_PATH=" + dir_.file("runtime")); break;
        case SoundServerKind::pipewire:
        case SoundServerKind::pipewire_alsa:
            variables.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_.file("runtime/bus"));
            variables.push_back("PIPEWIRE_RUNTIME_DIR=" + dir_.file("runtime"));
            break;
        case SoundServerKind::jack:
            variables.push_back("JACK_DEFAULT_SERVER=" + jackName_);
            variables.push_back("JACK_NO_START_SERVER=1");
            break;
    }
    if (client) {
        variables.push_back("ALSA_CONFIG_PATH=" + dir_.file("asound.conf"));
        if (!address().empty()) variables.push_back("PULSE_SERVER=" + address());
    }
    return variables;
}

std::string TimedSoundServer::log_tail() const {
    std::ifstream in(log());
    std::string line;
    std::string last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? "" : " (" + last + ")";
}

bool TimedSoundServer::spawn_server(const std::vector<std::string>& argv) {
    const pid_t pid = spawn_process(argv, environment(false), {"", log()}, whyNot_);
    if (pid == 0) return false;
    processes_.push_back(pid);
    return true;
}

bool TimedSoundServer::run_tool(const std::vector<std::string>& argv) {
    std::string why;
    if (run_process(argv, environment(true), {"", log()}, kToolLimit, why)) return true;
    whyNot_ = why + log_tail();
    return false;
}

bool TimedSoundServer::wait_for_socket(const std::string& path, const std::string& what) {
    for (const auto until = Clock::now() + kStartLimit; Clock::now() < until;) {
        if (socket_answers(path)) return true;
        if (reaped(processes_.back())) {
            processes_.pop_back();
            whyNot_ = what + " ended at its start" + log_tail();
            return false;
        }
        std::this_thread::sleep_for(kServerPoll);
    }
    whyNot_ = what + " did not answer within 10 s" + log_tail();
    return false;
}

bool TimedSoundServer::start() {
    end_all(true);
    whyNot_.clear();
    // sun_path holds 108 bytes with the terminating zero.
    if (socket().size() >= sizeof(sockaddr_un::sun_path)) {
        whyNot_ = "the server's socket path is too long: " + socket();
    } else {
        bool started = false;
        switch (kind_) {
            case SoundServerKind::pulseaudio: started = start_pulseaudio(); break;
            case SoundServerKind::pipewire:
            case SoundServerKind::pipewire_alsa: started = start_pipewire(); break;
            case SoundServerKind::jack: started = start_jack(); break;
        }
        if (started && listen()) return true;
    }
    end_all(true);
    whyNot_ = "no timed sound server " + name_of(kind_) + ": " + whyNot_;
    return false;
}

bool TimedSoundServer::start_pulseaudio() {
    std::filesystem::remove(socket());
    const std::string sink = "module-null-sink sink_name=out rate=" + std::to_string(kSinkRate) +
                             " channels=" + std::to_string(kSinkChannels);
    const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket();
    return spawn_server({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                         "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "--load=" + sink,
                         "--load=" + protocol}) &&
           wait_for_socket(socket(), "pulseaudio");
}

bool TimedSoundServer::start_pipewire() {
    if (kind_ == SoundServerKind::pipewire_alsa && pipewire_alsa_libraries().empty()) {
        whyNot_ = std::string("its plugin is not unpacked in ") + kPipeWireAlsaDir +
                  " (scripts/setup unpacks it where PipeWire is installed)";
        return false;
    }
    for (const char* stale : {"bus", "pipewire-0", "pipewire-0.lock", "pulse"}) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_.path() / "runtime" / stale, ignored);
    }
    // WirePlumber, which links the streams to the sink, needs a session bus.
    const std::string bus = dir_.file("runtime/bus");
    const std::string sink =
        "sink_name=out rate=" + std::to_string(kSinkRate) + " channels=" + std::to_string(kSinkChannels);
    return spawn_server({"dbus-daemon", "--session", "--address=unix:path=" + bus, "--nofork", "--nopidfile"}) &&
           wait_for_socket(bus, "dbus-daemon") && spawn_server({"pipewire"}) &&
           wait_for_socket(dir_.file("runtime/pipewire-0"), "pipewire") && spawn_server({"wireplumber"}) &&
           spawn_server({"pipewire-pulse"}) && wait_for_socket(socket(), "pipewire-pulse") &&
           run_tool({"pactl", "load-module", "module-null-sink", sink}) &&
           run_tool({"pactl", "set-default-sink", "out"}) && run_tool({"pactl", "set-default-source", "out.monitor"});
}

bool TimedSoundServer::start_jack() {
#if !defined(KUVO_JACK_MONITOR)
    whyNot_ = "no monitor client of the tests' own was built (libjack-dev is missing)";
    return false;
#else
    // A jackd that ends at its start (no free place among the servers that
    // run, or a server of a test that is gone still holding the name for a
    // moment) is started again, within the limit.
    for (const auto until = Clock::now() + kJackStartLimit;;) {
        if (take_jack_name()) {
            if (!spawn_server({"jackd", "--no-realtime", "-n", jackName_, "-d", "dummy", "-r",
                               std::to_string(kSinkRate), "-p", std::to_string(options_.jackPeriod)}))
                return false;
            const auto settled = Clock::now() + 500ms;
            while (Clock::now() < settled && !reaped(processes_.back())) std::this_thread::sleep_for(kServerPoll);
            if (!reaped(processes_.back())) return true;
            processes_.pop_back();
            whyNot_ = "jackd ended at its start" + log_tail();
        } else {
            whyNot_ = "all " + std::to_string(kJackNames) + " names of the tests' JACK servers are held";
        }
        if (Clock::now() >= until) {
            whyNot_ += " (for 60 s)";
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
#endif
}

void TimedSoundServer::kill() { end_all(false); }

void TimedSoundServer::stall() {
    // A PipeWire's session bus is no part of the server: only its own
    // processes stop.
    const size_t first = kind_ == SoundServerKind::pipewire || kind_ == SoundServerKind::pipewire_alsa ? 1 : 0;
    for (size_t i = first; i < processes_.size(); ++i) ::kill(processes_[i], SIGSTOP);
    stalled_ = !processes_.empty();
}

void TimedSoundServer::resume() {
    for (pid_t pid : processes_) ::kill(pid, SIGCONT);
    stalled_ = false;
}

BoundedStall::BoundedStall(TimedSoundServer& server, std::chrono::milliseconds longest) : server_(server) {
    server_.stall();
    thread_ = std::thread([this, longest] {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, longest, [this] { return ending_; });
        server_.resume();
    });
}

BoundedStall::~BoundedStall() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_one();
    thread_.join();
}

bool TimedSoundServer::listen() {
    monitorFile_ = dir_.file("monitor-" + std::to_string(++starts_) + ".raw");
    captureStart_ = 0;
    captureEnd_.reset();
    std::vector<std::string> argv;
    if (kind_ == SoundServerKind::jack) {
#if defined(KUVO_JACK_MONITOR)
        argv = {KUVO_JACK_MONITOR, kJackMonitorName};
#endif
    } else {
        argv = {"parec",
                "-d",
                "out.monitor",
                "--latency-msec=20",
                "--raw",
                "--format=s16le",
                "--rate=" + std::to_string(kSinkRate),
                "--channels=" + std::to_string(kSinkChannels)};
    }
    monitor_ = spawn_process(argv, environment(true), {monitorFile_, log()}, whyNot_);
    if (monitor_ == 0) return false;
    for (const auto until = Clock::now() + kCaptureLimit; Clock::now() < until;) {
        if (file_size(monitorFile_) > 0) return true;
        if (reaped(monitor_)) {
            monitor_ = 0;
            whyNot_ = "its monitor's capture ended before it delivered" + log_tail();
            return false;
        }
        std::this_thread::sleep_for(kServerPoll);
    }
    end_process_group(monitor_);
    whyNot_ = "its monitor's capture delivered nothing within 10 s" + log_tail();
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
    std::string why;
    const std::vector<std::string> player = kind_ == SoundServerKind::jack
                                                ? std::vector<std::string>{"aplay", "-q", path}
                                                : std::vector<std::string>{"paplay", path};
    return run_process(player, environment(true), {"", log()}, limit, why);
}

void TimedSoundFixture::StartServer(SoundServerKind kind, TimedServerOptions options) {
    // As kuvo does from its start: a server killed under a client that
    // writes to it (JACK's library does) fails the write instead of ending
    // the test's process.
    ::signal(SIGPIPE, SIG_IGN);
    // ALSA's jack plugin names each client it opens after the program, the
    // stream, the process and a count, cut at JACK's 31 characters: a test
    // program's long name loses the count, so its second client at once
    // (the synthesizer's beside the wave's) is refused with "could not
    // attach as client". kuvo's short name keeps it; so does the test's.
    if (kind == SoundServerKind::jack) program_invocation_short_name = jackClientProgram;
#if defined(__SANITIZE_THREAD__)
    // That plugin fills the PCM's ring on the caller's thread through
    // alsa-lib and reads it on a thread of libpipewire's, handing it over
    // through atomics the sanitizer cannot see, and it takes its loop's lock
    // and alsa-lib's PCM lock in either order. The only suppressions that
    // leave that out (races in alsa-lib's copies) would also leave out a
    // race on a buffer of ours that alsa-lib reads; our code is the same
    // on every server, and runs under the sanitizer on the others.
    if (kind == SoundServerKind::pipewire_alsa)
        GTEST_SKIP() << "no timed sound server " << name_of(kind)
                     << " under ThreadSanitizer: it hands its ring between threads where the sanitizer cannot see";
    if (kind == SoundServerKind::jack && KillsTheServer())
        GTEST_SKIP() << "no " << name_of(kind)
                     << " killed under ThreadSanitizer: its client library's thread ends inside pthread_join";
#endif
    server_.emplace(kind, options);
    if (!server_->running()) {
        const std::string why = server_->why_not();
        server_.reset();
        if (std::getenv("CI")) FAIL() << why << " (CI must have every server)";
        GTEST_SKIP() << why;
    }
    alsa_.emplace(server_->alsa_default());
}

}  // namespace testsig
