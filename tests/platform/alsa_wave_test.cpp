// The ALSA wave devices on ALSA's default reaching a sound server of the
// test's own that keeps time (support/timed_sound_server.h): an output's
// buffer is done once it has been heard, and a device whose server dies
// fails for good, gives its buffers back and says why, while one opened on
// a server started again plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"
#include "support/signals.h"
#include "support/timed_sound_server.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;
using testsig::TimedSoundServer;

constexpr int kRate = TimedSoundServer::kSinkRate;
// The server resamples nothing here, but a tone's first and last windows
// may each fall either side of the sounding threshold: 5 ms each, and as
// much again for the capture's start.
constexpr double kToleranceSeconds = 0.02;
// What the capture still delivers after a sound ended.
constexpr auto kCaptureLag = 300ms;

double Seconds(size_t frames) { return double(frames) / kRate; }

// Buffers of a 1 kHz tone (mono, 16-bit, kRate) to write or fill, each a
// header over samples of its own.
class Buffers {
public:
    explicit Buffers(const std::vector<double>& seconds) {
        for (double length : seconds) {
            samples_.push_back(testsig::sine(1000, length, kRate, 16000));
            headers_.push_back(std::make_unique<WaveHeader>());
            WaveHeader& header = *headers_.back();
            header.data = reinterpret_cast<uint8_t*>(samples_.back().data());
            header.bufferLength = uint32_t(samples_.back().size() * 2);
        }
    }
    size_t size() const { return headers_.size(); }
    WaveHeader& operator[](size_t i) { return *headers_[i]; }
    bool AllDone() const {
        for (const auto& header : headers_)
            if (!(header->flags.load() & WHDR_DONE) || WaveHeaderBook::InQueue(*header)) return false;
        return true;
    }

private:
    std::vector<testsig::Samples> samples_;
    std::vector<std::unique_ptr<WaveHeader>> headers_;
};

class AlsaWaveOutFixture : public testsig::TimedSoundFixture {
protected:
    // Buffers that live as long as the test's device: one that ends early
    // on a failed check leaves them in the device's queue.
    Buffers& Make(const std::vector<double>& seconds) { return buffers_.emplace_back(seconds); }
    // Opens the default for the buffers' format.
    void Open() {
        ASSERT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done_, device_), MMSYSERR_NOERROR);
    }
    void WriteAll(Buffers& buffers) {
        for (size_t i = 0; i < buffers.size(); ++i) {
            ASSERT_EQ(device_->PrepareHeader(buffers[i]), MMSYSERR_NOERROR);
            ASSERT_EQ(device_->Write(buffers[i]), MMSYSERR_NOERROR);
        }
    }
    // Resets and closes the device as a player does once its last buffer
    // is done, then lets the capture catch up and ends it.
    void ResetCloseAndHear() {
        EXPECT_EQ(device_->Reset(), MMSYSERR_NOERROR);
        EXPECT_EQ(device_->Close(), MMSYSERR_NOERROR);
        device_.reset();
        std::this_thread::sleep_for(kCaptureLag);
        server().stop_capture();
    }
    double HeardSeconds() { return Seconds(testsig::sounding(server().captured(), kRate).frames()); }

    std::deque<Buffers> buffers_;
    AutoResetEvent done_;
    std::unique_ptr<IWaveOutDevice> device_;
};

// Buffer lengths in seconds: one shorter than the device's ring, and a
// queue longer than it.
struct Queue {
    const char* name;
    std::vector<double> seconds;
};

void PrintTo(const Queue& queue, std::ostream* out) { *out << queue.name; }
std::string name_of_case(const Queue& queue) { return queue.name; }

using AlsaWaveOutOnATimedServer = testsig::OnEveryServer<AlsaWaveOutFixture>;
using AlsaWaveOutQueues = testsig::OnEveryServerWith<AlsaWaveOutFixture, Queue>;

// The user of a device ends its playback once its last buffer is done;
// whatever the device still holds then is lost.
TEST_P(AlsaWaveOutQueues, EveryBufferIsHeardWholeBeforeItIsDone) {
    Buffers& buffers = Make(TestCase().seconds);
    double total = 0;
    for (double length : TestCase().seconds) total += length;
    Open();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    WriteAll(buffers);
    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }));
    ResetCloseAndHear();
    EXPECT_NEAR(HeardSeconds(), total, kToleranceSeconds);
}

const auto kQueues = ::testing::Values(Queue{"OneOf100ms", {0.1}}, Queue{"FourOf250ms", {0.25, 0.25, 0.25, 0.25}});
INSTANTIATE_TEST_SUITE_P(Lengths, AlsaWaveOutQueues,
                         ::testing::Combine(testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                                   testsig::SoundServerKind::jack}),
                                            kQueues),
                         testsig::TimedServerName());
// On PipeWire the buffers are done in their time alone and beside a loaded
// machine, but beside other servers' tests PipeWire now and then misses
// some of its cycles: the sink then skips or delays 20-40 ms of the play.
INSTANTIATE_TEST_SUITE_P(DISABLED_Lengths, AlsaWaveOutQueues,
                         ::testing::Combine(testsig::TimedServers({testsig::SoundServerKind::pipewire,
                                                                   testsig::SoundServerKind::pipewire_alsa}),
                                            kQueues),
                         testsig::TimedServerName());

TEST_P(AlsaWaveOutOnATimedServer, AResetSilencesThePlayAtOnce) {
    Buffers& buffers = Make({1.0, 1.0, 1.0});
    Open();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    WriteAll(buffers);
    ASSERT_TRUE(testsig::wait_for([&] { return testsig::sounding(server().captured(), kRate).frames() > size_t(kRate) / 2; }));
    EXPECT_EQ(device_->Reset(), MMSYSERR_NOERROR);
    // What the capture holds when the reset returns, and what it can still
    // deliver of the time before it.
    const size_t atReset = server().captured().size();
    EXPECT_TRUE(buffers.AllDone());
    MMTime position{TIME_SAMPLES, 0};
    EXPECT_EQ(device_->GetPosition(position), MMSYSERR_NOERROR);
    EXPECT_EQ(position.value, 0u);
    ResetCloseAndHear();
    const testsig::Sounding heard = testsig::sounding(server().captured(), kRate);
    EXPECT_LT(heard.end, atReset + size_t(kRate) / 10);
    EXPECT_LT(Seconds(heard.frames()), 2.0);
}

// How long `samples` sound in all, in 5 ms windows (see testsig::sounding).
double SoundingWindowsSeconds(const testsig::Samples& samples) {
    const size_t window = kRate / 200;
    size_t sounding = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        const testsig::Samples part(samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(at + window));
        if (testsig::sounding(part, kRate).end > 0) sounding += window;
    }
    return Seconds(sounding);
}

using AlsaWaveOutPaused = AlsaWaveOutOnATimedServer;

TEST_P(AlsaWaveOutPaused, APausedPlayHoldsAndGoesOnWhereItWas) {
    Buffers& buffers = Make({0.25, 0.25, 0.25, 0.25});
    Open();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    WriteAll(buffers);
    ASSERT_TRUE(testsig::wait_for([&] { return testsig::sounding(server().captured(), kRate).frames() > size_t(kRate) * 3 / 10; }));
    EXPECT_EQ(device_->Pause(), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(buffers.AllDone());
    EXPECT_EQ(device_->Restart(), MMSYSERR_NOERROR);
    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }));
    ResetCloseAndHear();
    const testsig::Samples heard = server().captured();
    // Every sample heard once, with the pause between.
    EXPECT_NEAR(SoundingWindowsSeconds(heard), 1.0, kToleranceSeconds);
    EXPECT_GT(Seconds(testsig::sounding(heard, kRate).frames()), 1.4);
}

using AlsaWaveOutWhoseServerDies = AlsaWaveOutOnATimedServer;

TEST_P(AlsaWaveOutWhoseServerDies, ADeviceWhoseServerDiesFailsGivesItsBuffersBackAndRefusesMore) {
    Buffers& buffers = Make({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    Open();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    WriteAll(buffers);
    ASSERT_TRUE(testsig::wait_for([&] { return testsig::sounding(server().captured(), kRate).frames() > size_t(kRate) / 4; }));
    EXPECT_EQ(device_->FailureText(), "");
    server().kill();

    // Asking the position meanwhile, as a player does.
    ASSERT_TRUE(testsig::wait_for([&] {
        MMTime asked{TIME_SAMPLES, 0};
        device_->GetPosition(asked);
        return buffers.AllDone();
    }));
    ASSERT_TRUE(testsig::wait_for([&] { return !device_->FailureText().empty(); }));
    MMTime before{TIME_SAMPLES, 0};
    EXPECT_EQ(device_->GetPosition(before), MMSYSERR_NOERROR);
    Buffers& more = Make({0.1});
    EXPECT_EQ(device_->PrepareHeader(more[0]), MMSYSERR_NOERROR);
    EXPECT_EQ(device_->Write(more[0]), MMSYSERR_NODRIVER);
    EXPECT_FALSE(WaveHeaderBook::InQueue(more[0]));
    EXPECT_EQ(device_->Restart(), MMSYSERR_NODRIVER);
    MMTime after{TIME_SAMPLES, 0};
    EXPECT_EQ(device_->GetPosition(after), MMSYSERR_NOERROR);
    EXPECT_EQ(after.value, before.value);
    // The position stays what was heard until the server died, not what the
    // device had been given.
    EXPECT_NEAR(Seconds(before.value), HeardSeconds(), 0.05);
    EXPECT_EQ(device_->Close(), MMSYSERR_NOERROR);
    device_.reset();

    ASSERT_TRUE(server().start()) << server().why_not();
    Buffers& again = Make({0.3});
    Open();
    ASSERT_TRUE(server().start_capture()) << server().why_not();
    WriteAll(again);
    ASSERT_TRUE(testsig::wait_for([&] { return again.AllDone(); }));
    ResetCloseAndHear();
    EXPECT_NEAR(HeardSeconds(), 0.3, kToleranceSeconds);
}

using AlsaWaveInOnATimedServer = testsig::TimedSoundTest;

TEST_P(AlsaWaveInOnATimedServer, ADeviceWhoseServerDiesKeepsWhatItCapturedAndRefusesMore) {
    // Every buffer outlives the device, which may still hold it when a
    // check ends the test early.
    Buffers buffers({1.0, 1.0, 1.0, 1.0});
    Buffers more({0.1});
    Buffers again({0.2});
    ThreadMessageQueue queue;
    std::unique_ptr<IWaveInDevice> device;
    ASSERT_EQ(SystemWaveIn().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), queue, device), MMSYSERR_NOERROR);
    for (size_t i = 0; i < buffers.size(); ++i) {
        ASSERT_EQ(device->PrepareHeader(buffers[i]), MMSYSERR_NOERROR);
        ASSERT_EQ(device->AddBuffer(buffers[i]), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    // Half into the second buffer.
    ASSERT_TRUE(testsig::wait_for([&] { return (buffers[0].flags.load() & WHDR_DONE) != 0; }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(device->FailureText(), "");
    server().kill();

    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }));
    EXPECT_NE(device->FailureText(), "");
    ThreadMessage message;
    for (size_t i = 0; i < buffers.size(); ++i) {
        ASSERT_TRUE(queue.Get(message));
        EXPECT_EQ(message.lParam, reinterpret_cast<uintptr_t>(&buffers[i]));
    }
    EXPECT_EQ(buffers[0].bytesRecorded, buffers[0].bufferLength);
    EXPECT_GT(buffers[1].bytesRecorded, 0u);
    EXPECT_LT(buffers[1].bytesRecorded, buffers[1].bufferLength);
    EXPECT_EQ(buffers[3].bytesRecorded, 0u);
    EXPECT_EQ(device->PrepareHeader(more[0]), MMSYSERR_NOERROR);
    EXPECT_EQ(device->AddBuffer(more[0]), MMSYSERR_NODRIVER);
    EXPECT_FALSE(WaveHeaderBook::InQueue(more[0]));
    EXPECT_EQ(device->Start(), MMSYSERR_NODRIVER);
    EXPECT_EQ(device->Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    device.reset();

    ASSERT_TRUE(server().start()) << server().why_not();
    ASSERT_EQ(SystemWaveIn().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), queue, device), MMSYSERR_NOERROR);
    ASSERT_EQ(device->PrepareHeader(again[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device->AddBuffer(again[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(testsig::wait_for([&] { return again.AllDone(); }));
    EXPECT_EQ(again[0].bytesRecorded, again[0].bufferLength);
    EXPECT_EQ(device->Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

INSTANTIATE_TEST_SUITE_P(Servers, AlsaWaveOutOnATimedServer, testsig::EveryTimedServer(), testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Servers, AlsaWaveOutPaused,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio, testsig::SoundServerKind::jack}),
                         testsig::TimedServerName());
// Nothing of a pause is heard twice on PipeWire either (traced with noise),
// but beside other servers' tests PipeWire now and then misses some of its
// cycles: the sink then skips or delays 20-40 ms of the play, more than the
// case allows.
INSTANTIATE_TEST_SUITE_P(DISABLED_Servers, AlsaWaveOutPaused,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire,
                                                testsig::SoundServerKind::pipewire_alsa}),
                         testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Servers, AlsaWaveOutWhoseServerDies,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire}),
                         testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(Servers, AlsaWaveInOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pulseaudio,
                                                testsig::SoundServerKind::pipewire}),
                         testsig::TimedServerName());
// A JACK killed leaves the jack plugin's PCM standing still for good, never
// failing (its writes answer EAGAIN, its delay stays), so an output never
// fails by itself there: the player's stall watch ends the play
// (WaveDevicesOnATimedServer, Jack).
INSTANTIATE_TEST_SUITE_P(DISABLED_Jack, AlsaWaveOutWhoseServerDies,
                         testsig::TimedServers({testsig::SoundServerKind::jack}), testsig::TimedServerName());
// A capture fails there by its silent limit, but now and then (1 run of 5)
// JACK's client library, spinning on the dead server's socket ("cannot
// read server event"), goes on delivering frames for seconds after the
// kill, so the buffers fill past it.
INSTANTIATE_TEST_SUITE_P(DISABLED_Jack, AlsaWaveInOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::jack}), testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(PipeWireAlsaServer, AlsaWaveOutWhoseServerDies,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());
INSTANTIATE_TEST_SUITE_P(PipeWireAlsaServer, AlsaWaveInOnATimedServer,
                         testsig::TimedServers({testsig::SoundServerKind::pipewire_alsa}), testsig::TimedServerName());

}  // namespace
