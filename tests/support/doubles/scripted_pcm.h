// A PCM of the tests' own that behaves as a sound server's PCM does where a
// test asks it to: an ALSA plugin (type "kuvo_scripted", loaded from the
// library that holds it, which the test links), playing and capturing in
// real time at its rate on no card. By default it is a card: a playback
// that runs empty reports an underrun. A test can script it:
// - a delay floor: once running, a playback's delay never reports less than
//   that many frames and no underrun shows, as the pulse plugin on
//   PipeWire can report 277 frames for good after the last write;
// - a hang: every call that asks the server (open, start, stop, prepare,
//   pause) waits until the hang ends, the positions stand still, nothing
//   moves, as when a server is stopped (SIGSTOP);
// - standing still: the PCMs open now move no frame again and never fail,
//   answering every call at once (a blocking write waits for good), while
//   those opened later work, as JACK's clients of a server that died do
//   beside those of one started again;
// - failing transfers: the next writes or reads answer EIO, which no
//   recovery mends;
// - a server gone under a plugin that takes it for an underrun: every
//   position answers EPIPE, and every prepare succeeds, as PipeWire's own
//   ALSA plugin answers once its server was killed.
// It counts the frames written to it, the prepares and the PCMs opened. The script is
// one for the process; every function is thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace scripted_pcm {

// ALSA configuration lines that make `default` (playback and capture) this
// PCM.
std::string AlsaDefault();
// A fresh script: a card, no hang, nothing failing or gone, the counts at
// 0. Ends a hang and lets the PCMs that stood still move again.
void Reset();
void SetDelayFloor(uint32_t frames);
void Hang(bool hung);
// The PCMs open now stand still until the next Reset.
void StandStill();
void FailTransfers(int count);
void ServerGone(bool gone);
// Frames written to every playback PCM since the last Reset.
uint64_t FramesWritten();
// PCMs opened since the last Reset.
int Opens();
// Prepares of every PCM since the last Reset.
int Prepares();
// Waits until no PCM is open or being opened (a device or an open given up
// on while it hung closes by itself once the hang ends).
bool AllClosedWithin(std::chrono::milliseconds limit);

// ALSA's default is the scripted PCM, with a fresh script, while the object
// lives (ALSA_CONFIG_PATH names a configuration of its own); the script is
// reset again when it goes, which ends any hang, and it waits a while for
// every PCM to close, so that nothing of one test reaches into the next.
// Make it on the test's own thread before the test's first ALSA call, and
// before the devices of the test.
class ScriptedDefault {
public:
    ScriptedDefault() {
        Reset();
        std::ofstream(dir_.file("asound.conf")) << AlsaDefault();
        if (const char* was = std::getenv("ALSA_CONFIG_PATH")) previous_ = was;
        ::setenv("ALSA_CONFIG_PATH", dir_.file("asound.conf").c_str(), 1);
    }
    ~ScriptedDefault() {
        Reset();
        AllClosedWithin(std::chrono::seconds(5));
        if (previous_)
            ::setenv("ALSA_CONFIG_PATH", previous_->c_str(), 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
    }
    ScriptedDefault(const ScriptedDefault&) = delete;
    ScriptedDefault& operator=(const ScriptedDefault&) = delete;

private:
    testsig::TempDir dir_;
    std::optional<std::string> previous_;
};

// Whether `call` returns within `limit`, run on a thread of its own; one
// that does not is let go by ending the hang (Reset) and then waited for,
// so a test never hangs on it.
inline bool AnswersWithin(const std::function<void()>& call, std::chrono::milliseconds limit) {
    std::packaged_task<void()> task(call);
    std::future<void> answered = task.get_future();
    std::thread caller(std::move(task));
    const bool inTime = answered.wait_for(limit) == std::future_status::ready;
    if (!inTime) Reset();
    caller.join();
    return inTime;
}

}  // namespace scripted_pcm
