// The ALSA wave devices on ALSA's default made the tests' scripted PCM
// (support/doubles/scripted_pcm.h), which keeps time as a card does and
// behaves as a sound server's PCM where told: an output's buffers are done
// in their time though the PCM's delay never reaches 0, a device answers
// every call at once while its PCM hangs, a recovery that failed once
// counts no more once frames move again, and a PCM that recovers only to
// fail again fails the device within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"
#include "support/doubles/scripted_pcm.h"
#include "support/signals.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
// What the pulse plugin on PipeWire was seen to report for good after the
// last write.
constexpr uint32_t kStuckDelay = 277;
// Far below a hang, which holds a call for good, and well above a call
// that only books, or closes a device that waits for its thread 50 ms, on
// a loaded machine under a sanitizer.
constexpr auto kAnswer = 250ms;

// Buffers of a tone (mono, 16-bit, kRate), each a header over samples of
// its own.
class Buffers {
public:
    Buffers(int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            samples_.push_back(testsig::sine(1000, seconds, kRate, 16000));
            headers_.push_back(std::make_unique<WaveHeader>());
            headers_.back()->data = reinterpret_cast<uint8_t*>(samples_.back().data());
            headers_.back()->bufferLength = uint32_t(samples_.back().size() * 2);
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

class AlsaWaveOutOnAScriptedPcm : public ::testing::Test {
protected:
    void Open() {
        ASSERT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done_, device_), MMSYSERR_NOERROR);
    }
    void WriteAll(Buffers& buffers) {
        for (size_t i = 0; i < buffers.size(); ++i) {
            ASSERT_EQ(device_->PrepareHeader(buffers[i]), MMSYSERR_NOERROR);
            ASSERT_EQ(device_->Write(buffers[i]), MMSYSERR_NOERROR);
        }
    }

    scripted_pcm::ScriptedDefault pcm_;
    AutoResetEvent done_;
    std::unique_ptr<IWaveOutDevice> device_;
};

TEST_F(AlsaWaveOutOnAScriptedPcm, BuffersAreDoneInTheirTimeThoughTheDelayNeverReachesZero) {
    scripted_pcm::SetDelayFloor(kStuckDelay);
    Buffers buffers(4, 0.1);
    Open();
    const auto start = Clock::now();
    WriteAll(buffers);
    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }, 5s))
        << "waited for buffers whose last frames the delay never counts";
    const auto took = Clock::now() - start;
    // Never before the time the samples take; the tolerance is the
    // thread's polls on a loaded machine.
    EXPECT_GE(took, 380ms);
    EXPECT_LT(took, 1s);
    EXPECT_EQ(device_->FailureText(), "");
    EXPECT_EQ(scripted_pcm::FramesWritten(), uint64_t(4 * kRate / 10));
}

// A recovery that failed once, and then frames that moved again: a later
// failed recovery is a new trouble, not one that has lasted.
TEST_F(AlsaWaveOutOnAScriptedPcm, AFailedRecoveryCountsNoMoreOnceFramesMoveAgain) {
    Buffers buffers(6, 0.25);
    Open();
    WriteAll(buffers);
    std::this_thread::sleep_for(100ms);
    scripted_pcm::FailTransfers(1);
    std::this_thread::sleep_for(700ms);
    scripted_pcm::FailTransfers(1);
    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }, 5s)) << "waited for 1.5 s to play";
    EXPECT_EQ(device_->FailureText(), "");
}

// Frames in the buffers given to a device.
uint64_t FramesOf(Buffers& buffers) {
    uint64_t frames = 0;
    for (size_t i = 0; i < buffers.size(); ++i) frames += buffers[i].bufferLength / 2;
    return frames;
}

// What the ring held at a pause is played at the Restart, not written
// again; a PCM that stood still for a while (a server stopped and
// continued) is fed on from where it stood, and one that refused a write
// is given that write again once it has recovered: every frame reaches the
// PCM once.
TEST_F(AlsaWaveOutOnAScriptedPcm, EveryFrameIsWrittenOnceThroughAPauseAStallAndARefusedWrite) {
    Buffers buffers(6, 0.25);
    Open();
    const auto start = Clock::now();
    WriteAll(buffers);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(device_->Pause(), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(buffers.AllDone());
    ASSERT_EQ(device_->Restart(), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(300ms);
    scripted_pcm::Hang(true);
    std::this_thread::sleep_for(300ms);
    scripted_pcm::Hang(false);
    scripted_pcm::FailTransfers(1);
    ASSERT_TRUE(testsig::wait_for([&] { return buffers.AllDone(); }, 5s)) << "waited for 1.5 s to play";
    // The pause and the stall held the play.
    EXPECT_GE(Clock::now() - start, 2000ms);
    EXPECT_EQ(scripted_pcm::FramesWritten(), FramesOf(buffers));
    EXPECT_EQ(device_->FailureText(), "");
}

// An underrun that recovered, then nothing to play for a while: an error
// then is a trouble of its own, not one that has lasted since.
TEST_F(AlsaWaveOutOnAScriptedPcm, AnErrorLongAfterAnUnderrunThatRecoveredIsATroubleOfItsOwn) {
    Buffers first(1, 0.1);
    Open();
    WriteAll(first);
    ASSERT_TRUE(testsig::wait_for([&] { return first.AllDone(); }, 5s)) << "waited for 0.1 s to play";
    std::this_thread::sleep_for(700ms);
    scripted_pcm::FailTransfers(1);
    Buffers second(2, 0.25);
    WriteAll(second);
    ASSERT_TRUE(testsig::wait_for([&] { return second.AllDone(); }, 5s)) << "waited for 0.5 s to play";
    EXPECT_EQ(device_->FailureText(), "");
}

// Every recovery succeeds and every write after it fails: the device fails
// within a second of it, asking the PCM a few times only, and its position
// stays what had been played, not what the ring held.
TEST(AlsaWaveOutOnAScriptedPcmGone, AServerGoneUnderAPluginWhosePrepareSucceedsFailsTheDevice) {
    scripted_pcm::ScriptedDefault pcm;
    // The buffers outlive the devices, which may still hold them when a
    // check ends the test early.
    Buffers buffers(8, 0.25);
    Buffers more(1, 0.1);
    Buffers again(1, 0.1);
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> device;
    ASSERT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done, device), MMSYSERR_NOERROR);
    for (size_t i = 0; i < buffers.size(); ++i) {
        ASSERT_EQ(device->PrepareHeader(buffers[i]), MMSYSERR_NOERROR);
        ASSERT_EQ(device->Write(buffers[i]), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(testsig::wait_for([&] { return scripted_pcm::FramesWritten() > 0; }, 5s)) << "waited for a write";
    std::this_thread::sleep_for(300ms);
    MMTime played{TIME_SAMPLES, 0};
    ASSERT_EQ(device->GetPosition(played), MMSYSERR_NOERROR);
    const int preparesBefore = scripted_pcm::Prepares();
    scripted_pcm::ServerGone(true);
    const auto gone = Clock::now();
    ASSERT_TRUE(testsig::wait_for([&] { return !device->FailureText().empty(); }, 5s))
        << "waited for the device to fail on a PCM that recovers only to fail again";
    EXPECT_LT(Clock::now() - gone, 1500ms);
    EXPECT_TRUE(buffers.AllDone());
    // One recovery per retry wait, not one per answer.
    EXPECT_LT(scripted_pcm::Prepares() - preparesBefore, 60);
    MMTime failed{TIME_SAMPLES, 0};
    EXPECT_EQ(device->GetPosition(failed), MMSYSERR_NOERROR);
    EXPECT_GE(failed.value, played.value);
    EXPECT_LT(failed.value, played.value + uint64_t(kRate) / 10);
    ASSERT_EQ(device->PrepareHeader(more[0]), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Write(more[0]), MMSYSERR_NODRIVER);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    device.reset();

    scripted_pcm::ServerGone(false);
    ASSERT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done, device), MMSYSERR_NOERROR);
    ASSERT_EQ(device->PrepareHeader(again[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Write(again[0]), MMSYSERR_NOERROR);
    ASSERT_TRUE(testsig::wait_for([&] { return again.AllDone(); }, 5s)) << "waited for 0.1 s to play on a new open";
    EXPECT_EQ(device->FailureText(), "");
}

TEST_F(AlsaWaveOutOnAScriptedPcm, EveryCallAnswersAtOnceWhileThePcmHangs) {
    Buffers buffers(8, 0.25);
    Open();
    WriteAll(buffers);
    std::this_thread::sleep_for(100ms);
    scripted_pcm::Hang(true);
    IWaveOutDevice& device = *device_;
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { device.Pause(); }, kAnswer)) << "Pause";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { device.Restart(); }, kAnswer)) << "Restart";
    MMTime time;
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { device.GetPosition(time); }, kAnswer)) << "GetPosition";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_EQ(device.Reset(), MMSYSERR_NOERROR); }, kAnswer))
        << "Reset";
    EXPECT_TRUE(buffers.AllDone());
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_EQ(device.Close(), MMSYSERR_NOERROR); }, kAnswer))
        << "Close";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { device_.reset(); }, kAnswer)) << "the device's end";
}

// Capture buffers of 0.1 s each, declared before the device that holds
// them, so that they outlive it when a check ends a test early.
struct CaptureBuffers {
    explicit CaptureBuffers(int count) : samples(size_t(kRate) / 10 * count), headers(size_t(count)) {}
    void AddTo(IWaveInDevice& device) {
        for (size_t i = 0; i < headers.size(); ++i) {
            headers[i].data = reinterpret_cast<uint8_t*>(samples.data() + i * kRate / 10);
            headers[i].bufferLength = kRate / 10 * 2;
            ASSERT_EQ(device.PrepareHeader(headers[i]), MMSYSERR_NOERROR);
            ASSERT_EQ(device.AddBuffer(headers[i]), MMSYSERR_NOERROR);
        }
    }
    std::vector<int16_t> samples;
    std::vector<WaveHeader> headers;
};

TEST(AlsaWaveInOnAScriptedPcm, EveryCallAnswersAtOnceWhileThePcmHangsAndACaptureThatStaysSilentFails) {
    scripted_pcm::ScriptedDefault pcm;
    ThreadMessageQueue queue;
    CaptureBuffers buffers(4);
    std::unique_ptr<IWaveInDevice> device;
    ASSERT_EQ(SystemWaveIn().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), queue, device), MMSYSERR_NOERROR);
    ASSERT_NO_FATAL_FAILURE(buffers.AddTo(*device));
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    ThreadMessage message;
    ASSERT_TRUE(queue.Get(message));
    EXPECT_EQ(message.message, MM_WIM_DATA);
    scripted_pcm::Hang(true);
    IWaveInDevice& in = *device;
    // A capture hung for good gives back what it holds within its silent
    // limit, and says so.
    ASSERT_TRUE(testsig::wait_for([&] { return !in.FailureText().empty(); }, 10s))
        << "waited for the capture to give up on a PCM that delivers nothing";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_EQ(in.Reset(), MMSYSERR_NOERROR); }, kAnswer)) << "Reset";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { EXPECT_EQ(in.Close(), MMSYSERR_NOERROR); }, kAnswer))
        << "Close";
    EXPECT_TRUE(scripted_pcm::AnswersWithin([&] { device.reset(); }, kAnswer)) << "the device's end";
}

TEST(AlsaWaveInOnAScriptedPcm, ACaptureWhoseServerIsGoneUnderAPluginWhosePrepareSucceedsFails) {
    scripted_pcm::ScriptedDefault pcm;
    ThreadMessageQueue queue;
    CaptureBuffers buffers(20);
    std::unique_ptr<IWaveInDevice> device;
    ASSERT_EQ(SystemWaveIn().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), queue, device), MMSYSERR_NOERROR);
    ASSERT_NO_FATAL_FAILURE(buffers.AddTo(*device));
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    ThreadMessage message;
    ASSERT_TRUE(queue.Get(message));
    const int preparesBefore = scripted_pcm::Prepares();
    scripted_pcm::ServerGone(true);
    const auto gone = Clock::now();
    ASSERT_TRUE(testsig::wait_for([&] { return !device->FailureText().empty(); }, 5s))
        << "waited for the capture to fail on a PCM that recovers only to fail again";
    EXPECT_LT(Clock::now() - gone, 1500ms);
    EXPECT_LT(scripted_pcm::Prepares() - preparesBefore, 60);
    for (int i = 1; i < 20; ++i) EXPECT_FALSE(WaveHeaderBook::InQueue(buffers.headers[i])) << "buffer " << i;
    EXPECT_EQ(device->Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST(AlsaPcmOpen, AnOpenTheServerDoesNotAnswerIsRefusedWithinTheLimit) {
    scripted_pcm::ScriptedDefault pcm;
    scripted_pcm::Hang(true);
    AutoResetEvent done;
    std::unique_ptr<IWaveOutDevice> device;
    const auto start = Clock::now();
    EXPECT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done, device), MMSYSERR_NOTENABLED);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(device, nullptr);
    // The open answered late is closed by itself; the next one plays.
    scripted_pcm::Hang(false);
    EXPECT_EQ(SystemWaveOut().Open(WAVE_MAPPER, PcmWaveFormat(kRate, 1, 16), done, device), MMSYSERR_NOERROR);
}

}  // namespace
