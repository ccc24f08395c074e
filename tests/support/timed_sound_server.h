// A sound server that keeps time, of the test's own, as a Linux desktop's,
// of each kind a Linux user has (SoundServerKind), on a sink that plays in
// real time and hears nothing:
// - PulseAudio: a daemon on a null sink `out` (44100 Hz mono), reached
//   through ALSA's pulse plugin on a unix socket in a fresh directory;
// - PipeWire: a session bus of its own (dbus-daemon), pipewire, its session
//   manager wireplumber and its PulseAudio service pipewire-pulse, with the
//   same null sink loaded through that service, reached through ALSA's
//   pulse plugin on that service's socket;
// - PipeWire through its own ALSA plugin, as a GNOME desktop's `default`
//   reaches it: the same server, with the plugin that scripts/setup unpacks
//   (its package is never installed, since it conflicts with pulseaudio);
// - JACK: jackd on its dummy backend (44100 Hz, the period given), reached
//   through ALSA's jack plugin behind `plug`, as JACK users set ALSA up.
// Each server's home, runtime, state and configuration folders and its
// clients' configuration lie in that directory, and it and its clients are
// started with an environment made here (no display, no bus but its own),
// so the user's own servers, files and desktop are never touched.
//
// The sink is heard from the server's start (at 20 ms latency, into a file
// of the server's own): on PulseAudio and PipeWire by parec on the sink's
// monitor `out.monitor`, which is also the default source, so a recording
// hears what was played; on JACK, which has no monitor, by a client of the
// tests' own (jack_monitor_probe) that the ALSA default plays into and
// records from. A test's capture is the part of it between start_capture()
// and stop_capture(). So the sink is listened to as a card is played: a
// null sink that nobody listens to renders in large steps, and a client
// stream on it can stall for well over a second at its start.
//
// The server starts with the object and stops with it, with every program
// it started (each in a process group of its own, ended by SIGKILL and
// reaped); a test process that dies without its destructors (a sanitizer's
// halt, a crash) takes them with it, since each is started with a
// parent-death signal. Every wait is bounded. kill() ends the server as a
// user's server that dies; start() brings one up again on the same socket
// or name. stall() holds it still (SIGSTOP) as a hung server, resume() lets
// it go on (ScopedStall, and BoundedStall for a test whose thread may wait
// on the hung server). One object per test, used from the test's own thread.
//
// TimedSoundFixture is the GoogleTest fixture over it: StartServer() starts
// a server of the kind given and points ALSA's `default` at it for the test
// (testsig::AlsaConfig), or, where that server cannot start (its programs
// are not installed, or it does not come up), skips the test with one line
// naming the server and why; where the environment variable CI is set that
// fails the test instead, since CI must have every server. OnEveryServer
// and OnEveryServerWith make a fixture of it a suite over the servers, and
// TimedSoundTest is the plain one:
//
//     TEST_P(TimedSoundTest, Plays) { ... server() ... }
//     INSTANTIATE_TEST_SUITE_P(Servers, TimedSoundTest, EveryTimedServer(), TimedServerName());
//
// A case that some servers do not pass yet is instantiated for those under
// a name that starts with DISABLED_.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/alsa_config.h"
#include "support/signals.h"
#include "support/temp_dir.h"

namespace testsig {

enum class SoundServerKind { pulseaudio, pipewire, pipewire_alsa, jack };

// Every kind, in the order above.
std::vector<SoundServerKind> every_sound_server();
// The kind's name in a test's name: letters only ("PulseAudio",
// "PipeWire", "PipeWireAlsa", "Jack").
std::string test_name_of(SoundServerKind kind);
// The kind as a message names it ("PulseAudio", "PipeWire",
// "PipeWire's ALSA plugin", "JACK").
std::string name_of(SoundServerKind kind);

struct TimedServerOptions {
    // JACK's period in frames (jackd -p): 10 ms for the suites' cases; the
    // usual ones, 256 to 1024, have cases of their own.
    int jackPeriod = 441;
};

class TimedSoundServer {
public:
    // The null sink's rate (frames per second) and channels.
    static constexpr int kSinkRate = 44100;
    static constexpr int kSinkChannels = 1;

    // Starts the server and waits until it is heard; see running().
    explicit TimedSoundServer(SoundServerKind kind = SoundServerKind::pulseaudio, TimedServerOptions options = {});
    ~TimedSoundServer();
    TimedSoundServer(const TimedSoundServer&) = delete;
    TimedSoundServer& operator=(const TimedSoundServer&) = delete;

    SoundServerKind kind() const { return kind_; }
    // The server runs and is heard.
    bool running() const { return !processes_.empty(); }
    // Why the last start failed, in one line that names the server; empty
    // after a start that worked.
    const std::string& why_not() const { return whyNot_; }
    // The socket's path of the server's PulseAudio protocol, and its
    // address as PulseAudio clients name it ("unix:" and the path); empty
    // on JACK.
    std::string socket() const;
    std::string address() const { return socket().empty() ? "" : "unix:" + socket(); }
    // ALSA's `default` (pcm, and ctl where the server has one) on this
    // server, with the variables the test process needs to reach it.
    AlsaServerDefault alsa_default() const;

    // Ends the server by SIGKILL, as a user's server that dies, and waits
    // until it is gone. The captures and plays it served end with it.
    void kill();
    // Starts a server again on the same socket or name (after kill(), or
    // after the first start failed); true once it is heard, else why_not()
    // says why.
    bool start();

    // Holds the server's processes still (SIGSTOP), as a server that hangs;
    // its capture hears nothing meanwhile. resume() lets them go on
    // (SIGCONT); the destructor and kill() end a stalled server too.
    void stall();
    void resume();
    bool stalled() const { return stalled_.load(); }

    // Starts a test's capture of the sink (mono, 16-bit, kSinkRate) from
    // now on, in place of one before it; false, and why_not() says why,
    // while the server does not run.
    bool start_capture();
    // What the capture heard so far (whole samples), or until it ended.
    Samples captured() const;
    // Ends the capture; captured() keeps what it heard.
    void stop_capture();

    // Plays the WAV file at `path` into the server as a client of its own
    // (paplay, or aplay on JACK) and waits until it has played (at most
    // `limit`); false when it could not, or did not end in time (it is
    // ended then). It may run on a thread of the test's while the test's
    // own thread stalls and resumes the server.
    bool play(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    bool start_pulseaudio();
    bool start_pipewire();
    bool start_jack();
    // Starts `argv` as one of the server's processes (ended with it, in
    // reverse order); false with why_not() on failure.
    bool spawn_server(const std::vector<std::string>& argv);
    // Waits until the unix socket at `path` answers, while the server's
    // last process lives; `what` names it in why_not().
    bool wait_for_socket(const std::string& path, const std::string& what);
    // Runs one of the server's tools to its end (bounded).
    bool run_tool(const std::vector<std::string>& argv);
    std::vector<std::string> environment(bool client) const;
    std::string log() const { return dir_.file("server.log"); }
    std::string log_tail() const;
    // Holds a name for the JACK server from the tests' pool, for the
    // object's life; false while every name is held.
    bool take_jack_name();
    std::string alsa_config_text() const;
    // Starts hearing the sink into a new file and waits until it delivers
    // (its first frames take a second or two).
    bool listen();
    uint64_t heard_bytes() const;
    // Ends the monitor and the server's processes, the JACK server by
    // SIGTERM first when `gently` (see take_jack_name()).
    void end_all(bool gently);

    SoundServerKind kind_;
    TimedServerOptions options_;
    TempDir dir_;
    // The server's processes in the order they started.
    std::vector<pid_t> processes_;
    pid_t monitor_ = 0;
    // Read by the test's thread while a BoundedStall's thread resumes.
    std::atomic<bool> stalled_{false};
    std::string monitorFile_;
    int starts_ = 0;
    // The test's capture in the monitor's file, in bytes; no end while it
    // runs.
    uint64_t captureStart_ = 0;
    std::optional<uint64_t> captureEnd_;
    std::string whyNot_;
    int jackLock_ = -1;
    std::string jackName_;
};

// Holds a server still for as long as the object lives.
class ScopedStall {
public:
    explicit ScopedStall(TimedSoundServer& server) : server_(server) { server_.stall(); }
    ~ScopedStall() { server_.resume(); }
    ScopedStall(const ScopedStall&) = delete;
    ScopedStall& operator=(const ScopedStall&) = delete;

private:
    TimedSoundServer& server_;
};

// Holds a server still from its making until `longest` has passed or it
// goes, whichever is first. The server goes on from a thread of the
// object's own at the deadline, so a test whose own thread waits on the
// device meanwhile (as a player that waits for a hung server does) is held
// no longer than that. While it lives, the test's thread calls nothing of
// the server but stalled(), captured() and play().
class BoundedStall {
public:
    BoundedStall(TimedSoundServer& server, std::chrono::milliseconds longest);
    ~BoundedStall();
    BoundedStall(const BoundedStall&) = delete;
    BoundedStall& operator=(const BoundedStall&) = delete;

private:
    TimedSoundServer& server_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread thread_;
};

// Where a capture sounds: from the first 5 ms window whose RMS exceeds
// `level` (on the 16-bit scale) to the end of the last such window, in
// frames of the capture; both 0 when no window does. A tone played whole
// sounds for its own length, to within a window at either end.
struct Sounding {
    size_t first = 0;
    size_t end = 0;
    size_t frames() const { return end - first; }
};
Sounding sounding(const Samples& samples, int rate, double level = 1000.0);

// The kind's name in a test's name, as GoogleTest prints a parameter.
void PrintTo(SoundServerKind kind, std::ostream* out);

// The fixtures' servers: StartServer() starts one of `kind` and points
// ALSA's default at it, or skips (or, on CI, fails) the test saying which
// server and why. Call it from SetUp; the test's body does not run after a
// skip. A fixture of a test's own derives from it, and OnEveryServer or
// OnEveryServerWith below make it a suite over the servers.
class TimedSoundFixture : public ::testing::Test {
protected:
    void StartServer(SoundServerKind kind, TimedServerOptions options = {});
    TimedSoundServer& server() { return *server_; }
    // A fixture whose tests kill the server says so: under ThreadSanitizer
    // those skip JACK, whose client library cancels its own thread inside
    // pthread_join when the server dies, which the sanitizer takes for a
    // fault of its own and halts on. Our code is the same on every server,
    // and a killed server is checked under the sanitizer on the others.
    virtual bool KillsTheServer() const { return false; }

private:
    std::optional<TimedSoundServer> server_;
    std::optional<AlsaConfig> alsa_;
};

// `Fixture` (a TimedSoundFixture) on the server of the test's parameter:
// server() runs and ALSA's default reaches it in every test that gets past
// SetUp. Instantiate a suite of it over the servers with
// INSTANTIATE_TEST_SUITE_P(Servers, Suite, EveryTimedServer(), TimedServerName()).
template <typename Fixture>
class OnEveryServer : public Fixture, public ::testing::WithParamInterface<SoundServerKind> {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (!::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure()) this->StartServer(GetParam());
    }
};

// The same over a table of cases: the parameter is the server and the
// case, made with ::testing::Combine(EveryTimedServer(), cases) and named
// with TimedServerName(), which puts the server's name before the case's
// as `name_of_case(const Case&)` gives it (found beside Case).
template <typename Fixture, typename Case>
class OnEveryServerWith : public Fixture, public ::testing::WithParamInterface<std::tuple<SoundServerKind, Case>> {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (!::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure())
            this->StartServer(std::get<0>(this->GetParam()));
    }
    const Case& TestCase() const { return std::get<1>(this->GetParam()); }
};

// The plain fixture over the servers.
using TimedSoundTest = OnEveryServer<TimedSoundFixture>;

inline auto EveryTimedServer() { return ::testing::ValuesIn(every_sound_server()); }
// Some of them, for a suite or a part of one that runs on those only.
inline auto TimedServers(std::vector<SoundServerKind> kinds) { return ::testing::ValuesIn(std::move(kinds)); }

// The test name of a suite over the servers, alone or with a case.
struct TimedServerName {
    std::string operator()(const ::testing::TestParamInfo<SoundServerKind>& info) const {
        return test_name_of(info.param);
    }
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<SoundServerKind, Case>>& info) const {
        return test_name_of(std::get<0>(info.param)) + "_" + name_of_case(std::get<1>(info.param));
    }
};

}  // namespace testsig
