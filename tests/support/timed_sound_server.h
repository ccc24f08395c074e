// A sound server that keeps time, of the test's own, as a Linux desktop's:
// a PulseAudio daemon on a null sink `out` (44100 Hz mono) that plays in
// real time and hears nothing, reached through a unix socket in a fresh
// directory. The daemon's home, runtime, state and configuration folders,
// its cookie and its clients' configuration all lie in that directory, and
// it and its clients are started with an environment made here (no session
// bus, no display), so the user's own server, files and desktop are never
// touched. The sink's monitor `out.monitor` is the server's default source:
// a capture from the server hears what was played on it.
//
// The server's monitor is captured from its start (at 20 ms latency, into a
// file of the server's own), and a test's capture is the part of it between
// start_capture() and stop_capture(). So the sink is listened to as a card
// is played: a null sink that nobody listens to renders in large steps, and
// a client stream on it can stall for well over a second at its start.
//
// The server starts with the object and stops with it, with every program
// it started (each in a process group of its own, ended by SIGKILL and
// reaped); a test process that dies without its destructors (a sanitizer's
// halt, a crash) takes them with it, since each is started with a
// parent-death signal. Every wait is bounded. kill() ends the
// daemon as a user's server that dies; start() brings one up again on the
// same socket. One object per test, used from the test's own thread.
//
// TimedSoundTest is the GoogleTest fixture over it: it starts the server
// and points ALSA's `default` (pcm and ctl) at it for the test
// (testsig::AlsaConfig), or, where no server can start (no pulseaudio
// program, or it does not come up), skips the test with one line saying
// why; where the environment variable CI is set that fails the test
// instead, since CI must have a server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/alsa_config.h"
#include "support/signals.h"
#include "support/temp_dir.h"

namespace testsig {

class TimedSoundServer {
public:
    // The null sink's rate (frames per second) and channels.
    static constexpr int kSinkRate = 44100;
    static constexpr int kSinkChannels = 1;

    // Starts the daemon and waits for its socket; see running().
    TimedSoundServer();
    ~TimedSoundServer();
    TimedSoundServer(const TimedSoundServer&) = delete;
    TimedSoundServer& operator=(const TimedSoundServer&) = delete;

    // The daemon runs and answers on its socket.
    bool running() const { return daemon_ > 0; }
    // Why the last start failed, in one line; empty after a start that worked.
    const std::string& why_not() const { return whyNot_; }
    // The socket's path, and the server's address as PulseAudio clients
    // name it ("unix:" and the path).
    std::string socket() const { return dir_.file("pulse.sock"); }
    std::string address() const { return "unix:" + socket(); }

    // Ends the daemon by SIGKILL, as a user's server that dies, and waits
    // until it is gone. The captures and plays it served end with it.
    void kill();
    // Starts a daemon again on the same socket (after kill(), or after the
    // first start failed); true once it answers, else why_not() says why.
    bool start();

    // Starts a test's capture of the sink (mono, 16-bit, kSinkRate) from
    // now on, in place of one before it; false, and why_not() says why,
    // while the server does not run.
    bool start_capture();
    // What the capture heard so far (whole samples), or until it ended.
    Samples captured() const;
    // Ends the capture; captured() keeps what it heard.
    void stop_capture();

    // Plays the WAV file at `path` into the server as a client of its own
    // and waits until it has played (at most `limit`); false when it could
    // not, or did not end in time (it is ended then).
    bool play(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    // Starts `argv` (found on the PATH) in a process group of its own, to be
    // killed when this thread ends, with the server's environment, output
    // to `out` (appended to the log when empty), errors to the log; the
    // child's pid, or 0 (and why_not()) on failure.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& out, bool client);
    std::vector<std::string> environment(bool client) const;
    std::string log_tail() const;
    // Starts capturing the monitor into a new file and waits until it
    // delivers (its first frames take a second or two).
    bool listen();
    uint64_t heard_bytes() const;

    TempDir dir_;
    pid_t daemon_ = 0;
    pid_t monitor_ = 0;
    std::string monitorFile_;
    int starts_ = 0;
    // The test's capture in the monitor's file, in bytes; no end while it
    // runs.
    uint64_t captureStart_ = 0;
    std::optional<uint64_t> captureEnd_;
    std::string whyNot_;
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

// Ends `pid`'s process group by SIGKILL and reaps `pid` (bounded); a pid
// of 0 is nothing.
void end_process_group(pid_t& pid);

// The fixture: server() runs and ALSA's default reaches it in every test
// that gets past SetUp.
class TimedSoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    TimedSoundServer& server() { return *server_; }

private:
    std::optional<TimedSoundServer> server_;
    std::optional<AlsaConfig> alsa_;
};

}  // namespace testsig
