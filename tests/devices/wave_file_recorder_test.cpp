// The WAV file recorder against the virtual wave input.
#include "devices/wave_file_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual/virtual_wave_in.h"
#include "support/doubles/failing_wave_devices.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

using namespace std::chrono_literals;

// Gives the sample the virtual input delivers for a frame and channel, wrapping to 16 bits. Frame
// 10, channel 1 gives 70 - 500 = -430, so expected file bytes can be built without the recorder.
int16_t FrameSignal(uint64_t frame, uint16_t channel) { return static_cast<int16_t>(frame * 7 - channel * 500); }

// Builds the little-endian channel-0 bytes for frames [first, end). At 22050 Hz mono 16-bit, a
// delivered buffer is 2205 frames, or 4410 bytes, so Mono16(2 * 2205, 5 * 2205) stands for buffers
// three to five.
std::vector<uint8_t> Mono16(uint64_t first, uint64_t end) {
    std::vector<uint8_t> bytes;
    for (uint64_t f = first; f < end; ++f) testsig::put_le16(bytes, static_cast<uint16_t>(FrameSignal(f, 0)));
    return bytes;
}

// The file as the recorder must leave it: an 18-byte format chunk whose
// extra-size field holds 18, then the data.
std::vector<uint8_t> WavImage(const std::vector<uint8_t>& data, int channels, int rate, int bits) {
    std::vector<uint8_t> format = testsig::pcm_format(channels, rate, bits);
    testsig::put_le16(format, 18);
    return testsig::riff_wave({{"fmt ", format}, {"data", data}});
}

// An in-memory file that holds at most `capacity` bytes, as a full disk does.
class SmallDisk final : public IFile {
public:
    SmallDisk(std::shared_ptr<std::vector<uint8_t>> bytes, size_t capacity) : bytes_(std::move(bytes)), capacity_(capacity) {}
    uint64_t Size() override { return bytes_->size(); }
    bool Seek(uint64_t offset) override {
        // Any offset is accepted, even one past the capacity; a later Write there then stores
        // nothing.
        position_ = size_t(offset);
        return true;
    }
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* data, size_t count) override {
        // Only the bytes that still fit below the capacity are kept. With capacity 100, position
        // 90 and count 20, n is 10 and the caller sees a short write. At or past the capacity, n
        // is 0.
        const size_t n = std::min(count, capacity_ > position_ ? capacity_ - position_ : 0);
        // The vector only grows here, so seeking back to rewrite the header overwrites bytes
        // already held.
        if (bytes_->size() < position_ + n) bytes_->resize(position_ + n);
        std::memcpy(bytes_->data() + position_, data, n);
        position_ += n;
        return n;
    }

private:
    std::shared_ptr<std::vector<uint8_t>> bytes_;
    size_t capacity_;
    size_t position_ = 0;
};

struct Rig {
    // Every buffer from either input device carries FrameSignal, counted from that device's open.
    Rig() : in({"Mic", "Line"}) { in.SetSignal(FrameSignal); }

    // Delivers buffers and waits until the recorder has handed each one back.
    void Deliver(uint32_t buffers) {
        // All kBufferCount buffers must be queued before delivering; otherwise Deliver could fill
        // fewer than asked and the next assert would fail.
        ASSERT_TRUE(in.WaitAdded(TWaveRecorder::kBufferCount, 5s));
        ASSERT_EQ(in.Deliver(buffers), buffers);
        // Waiting until the buffers are queued again means the recorder has written or metered
        // them, so DataBytes and the file are up to date.
        ASSERT_TRUE(in.WaitAdded(TWaveRecorder::kBufferCount, 5s));
    }

    testsig::TempDir dir;
    VirtualWaveInSystem in;
};

TEST(WaveFileRecorder, WritesOnlyWhileRecordingAndTheFileIsByteExact) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    const std::string path = rig.dir.file("take.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), 22050, 1, 16));
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Prepared);
    // 22050 frames of 1 channel at 2 bytes each: 44100 bytes per second and 2 bytes per frame.
    EXPECT_EQ(recorder.BytesPerSecond(), 44100u);
    EXPECT_EQ(recorder.BlockAlign(), 2u);
    rig.Deliver(2);  // metered only
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(3);
    ASSERT_TRUE(recorder.Pause());
    rig.Deliver(1);
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(2);
    // 3 buffers before the pause and 2 after it. The buffer that came while paused and the 2
    // before Record were only metered.
    EXPECT_EQ(recorder.DataBytes(), 5u * 4410);
    // Stop(false) closes the file but keeps the device open, as the next check shows.
    recorder.Stop(false);
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Idle);
    EXPECT_EQ(rig.in.OpenDevices(), 1);  // still metering
    EXPECT_EQ(recorder.DataBytes(), 5u * 4410);
    // The device's frame count runs on while nothing is written, so the file holds frames
    // 4410..11025 then 13230..17640, with the gaps cut out.
    std::vector<uint8_t> data = Mono16(2 * 2205, 5 * 2205);
    const std::vector<uint8_t> tail = Mono16(6 * 2205, 8 * 2205);
    data.insert(data.end(), tail.begin(), tail.end());
    EXPECT_EQ(testsig::read_bytes(path), WavImage(data, 1, 22050, 16));
    // Reset(true) also closes the device and clears the byte count.
    recorder.Reset(true);
    EXPECT_EQ(recorder.DataBytes(), 0u);
    EXPECT_EQ(rig.in.OpenDevices(), 0);
}

TEST(WaveFileRecorder, ADeviceThatFailsForGoodLeavesAWholeFileOfWhatWasRecorded) {
    Rig rig;
    FailingWaveInSystem failing(rig.in);
    TWaveFileRecorder recorder(failing);
    const std::string path = rig.dir.file("take.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), 22050, 1, 16));
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(2);
    // Each open device now fails with this text. The loop polls up to 5 s for the recorder to see
    // it.
    failing.FailOpenDevices("Connection terminated");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!recorder.DeviceFailure() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_NE(recorder.DeviceFailure(), nullptr);
    EXPECT_STREQ(recorder.DeviceFailure(), "Connection terminated");
    // Stopping clears the failure and closes the file, with its header covering the 2 buffers
    // written before the failure.
    recorder.Stop(true);
    EXPECT_EQ(recorder.DeviceFailure(), nullptr);
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Idle);
    EXPECT_EQ(recorder.DataBytes(), 2u * 4410);
    EXPECT_EQ(testsig::read_bytes(path), WavImage(Mono16(0, 2 * 2205), 1, 22050, 16));

    // The device back: the next recording works.
    const std::string next = rig.dir.file("next.wav");
    ASSERT_TRUE(recorder.Prepare(next.c_str(), 22050, 1, 16));
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(1);
    recorder.Stop(true);
    // The signal counts frames from each open of the device.
    EXPECT_EQ(testsig::read_bytes(next), WavImage(Mono16(0, 2205), 1, 22050, 16));
}

TEST(WaveFileRecorder, EightBitStereoRecording) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    const std::string path = rig.dir.file("44100-2-8.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), 44100, 2, 8));
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(1);
    recorder.Stop(true);
    std::vector<uint8_t> data;
    for (uint64_t f = 0; f < 4410; ++f)
        for (uint16_t c = 0; c < 2; ++c) data.push_back(uint8_t((FrameSignal(f, c) >> 8) + 128));
    EXPECT_EQ(testsig::read_bytes(path), WavImage(data, 2, 44100, 8));
}

TEST(WaveFileRecorder, StateRules) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    // Before Prepare, Record and Pause fail, each with its own text. Pause from Prepared succeeds
    // and leaves the state as it was. Record is accepted twice in a row.
    EXPECT_FALSE(recorder.Record());
    EXPECT_STREQ(recorder.GetErrorText(), "Recorder is not prepared.");
    EXPECT_FALSE(recorder.Pause());
    EXPECT_STREQ(recorder.GetErrorText(), "Invalid State.");
    ASSERT_TRUE(recorder.Prepare(rig.dir.file("a.wav").c_str(), 11025, 1, 8));
    EXPECT_TRUE(recorder.Pause());
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Prepared);
    EXPECT_TRUE(recorder.Record());
    EXPECT_TRUE(recorder.Record());
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Recording);
    // While recording, the device cannot be restarted or stopped and no new file can be prepared.
    EXPECT_FALSE(recorder.StartDevice(11025, 1, 8));
    EXPECT_STREQ(recorder.GetErrorText(), "Invalid State.");
    EXPECT_FALSE(recorder.StopDevice());
    EXPECT_FALSE(recorder.Prepare(rig.dir.file("b.wav").c_str(), 11025, 1, 8));
    recorder.Stop(true);
    EXPECT_EQ(rig.in.OpenDevices(), 0);
}

TEST(WaveFileRecorder, StartDeviceRestartsOnlyForAnotherFormat) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    ASSERT_TRUE(recorder.StartDevice(44100, 2, 16));
    // The same format again does not reopen the device.
    ASSERT_TRUE(recorder.StartDevice(44100, 2, 16));
    EXPECT_EQ(rig.in.Opens().size(), 1u);
    // The meter constants are those for 44100 Hz, the same value the meter tests derive.
    EXPECT_FLOAT_EQ(recorder.Meter().invOneMinusB, 441.9942f);
    // Another channel count reopens: 12 channels of 2 bytes give a block align of 24.
    ASSERT_TRUE(recorder.StartDevice(44100, 12, 16));
    EXPECT_EQ(rig.in.Opens().size(), 2u);
    EXPECT_EQ(recorder.Channels(), 12u);
    EXPECT_EQ(recorder.BlockAlign(), 24u);
    EXPECT_EQ(recorder.BytesPerSecond(), 44100u * 24);
    rig.Deliver(1);
    // Channel 11 carries frame * 7 - 5500, so it shows power.
    EXPECT_GT(recorder.Power(11), 0.0f);
    ASSERT_TRUE(recorder.StopDevice());
    EXPECT_EQ(rig.in.OpenDevices(), 0);
    // Stopping the device resets the meter to its default constants, whose level floor is -90.309
    // dB.
    EXPECT_EQ(recorder.Power(11), 0.0f);
    EXPECT_EQ(recorder.Meter().invOneMinusB, 1.0f);
    EXPECT_EQ(recorder.LevelDb(0), -90.309f);
}

TEST(WaveFileRecorder, AFullDiskStopsWritingAndSaysSo) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    // Room for the header, 2 whole buffers and 100 more bytes; the 100 bytes are 50 whole frames
    // at a block align of 2.
    const size_t capacity = TWaveFileWriter::kHeaderBytes + 2 * 4410 + 100;
    ASSERT_TRUE(recorder.Prepare(std::make_unique<SmallDisk>(bytes, capacity), 22050, 1, 16));
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(4);
    EXPECT_STREQ(recorder.GetErrorText(), "Could not write file.");
    // 8920 data bytes, which is 4460 frames: the 4 delivered buffers stop where the disk filled.
    EXPECT_EQ(recorder.DataBytes(), 2u * 4410 + 100);
    // Writing stays off: resuming must not add audio after a gap.
    ASSERT_TRUE(recorder.Pause());
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(2);
    EXPECT_EQ(recorder.DataBytes(), 2u * 4410 + 100);
    recorder.Stop(false);
    // The header's offsets lie below the capacity, so Stop can still write the sizes and the image
    // is whole.
    EXPECT_EQ(*bytes, WavImage(Mono16(0, 2 * 2205 + 50), 1, 22050, 16));
    // A new file writes again.
    const std::string path = rig.dir.file("next.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), 22050, 1, 16));
    // Preparing a new file clears the earlier write error.
    EXPECT_EQ(recorder.GetErrorText(), nullptr);
    ASSERT_TRUE(recorder.Record());
    rig.Deliver(1);
    EXPECT_EQ(recorder.DataBytes(), 4410u);
}

struct Writable {
    // Inputs to WritableWaveBytes and the result it must give.
    uint32_t dataBytes, bytes, blockAlign, limit, expected;
};

TEST(WaveFileRecorder, WritesOnlyWholeFramesBelowTheHeadersLimit) {
    constexpr uint32_t kLimit = TWaveFileWriter::kMaxDataBytes;
    // Traces: 10 bytes of room at a block align of 4 gives 8; 3 bytes of room gives 0; exactly 100
    // bytes of room gives 100. Data already past the limit (2000 against 1004) gives 0, not a
    // wrapped count.
    for (const Writable& c : {Writable{0, 4410, 2, kLimit, 4410}, Writable{kLimit - 10, 100, 4, kLimit, 8},
                              Writable{kLimit - 3, 100, 4, kLimit, 0}, Writable{kLimit, 100, 1, kLimit, 0},
                              Writable{kLimit - 100, 100, 4, kLimit, 100}, Writable{1000, 10, 4, 1004, 4},
                              Writable{2000, 10, 4, 1004, 0}}) {
        EXPECT_EQ(WritableWaveBytes(c.dataBytes, c.bytes, c.blockAlign, c.limit), c.expected)
            << c.dataBytes << " + " << c.bytes;
    }
    // Without a limit argument the call still stops at kMaxDataBytes: 6 bytes of room is 3 frames
    // of 2.
    EXPECT_EQ(WritableWaveBytes(kLimit - 6, 8, 2), 6u);
}

TEST(WaveFileRecorder, ADeviceThatFailsAfterADeviceChangeClosesTheFile) {
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    const std::string path = rig.dir.file("take.wav");
    ASSERT_TRUE(recorder.Prepare(path.c_str(), 22050, 1, 16));
    // The device's next opens are refused with this code.
    rig.in.FailOpens(MMSYSERR_ALLOCATED);
    // SelectDevice returns true even though the restart failed. The recorder drops to Idle, resets
    // the meter, and leaves a file with a header and no data.
    EXPECT_TRUE(recorder.SelectDevice(2));
    EXPECT_EQ(recorder.GetState(), TWaveFileRecorder::Idle);
    EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(MMSYSERR_ALLOCATED));
    EXPECT_EQ(recorder.Meter().invOneMinusB, 1.0f);
    EXPECT_EQ(testsig::read_bytes(path), WavImage({}, 1, 22050, 16));
    EXPECT_EQ(rig.in.OpenDevices(), 0);
}

TEST(WaveFileRecorder, ADeviceThatFailsToStartAfterAChangeIsStillTheOneChosen) {
    // The recorder window shows the chosen device even when it did not start.
    Rig rig;
    TWaveFileRecorder recorder(rig.in);
    ASSERT_TRUE(recorder.StartDevice(22050, 1, 16));
    rig.in.FailOpens(MMSYSERR_ALLOCATED);
    EXPECT_TRUE(recorder.SelectDevice(2));
    // Both the recorder and its inner recorder keep device 2 as the selection.
    EXPECT_EQ(recorder.GetSelectedDevice(), 2u);
    EXPECT_EQ(recorder.Recorder().GetSelectedDevice(), 2u);
}

TEST(WaveFileRecorder, NoInputDeviceAndABadPath) {
    VirtualWaveInSystem none;
    TWaveFileRecorder recorder(none);
    // With no input devices, starting fails with the no-driver code, and its text is given.
    EXPECT_FALSE(recorder.StartDevice(44100, 2, 16));
    EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_EQ(recorder.Recorder().GetErrorCode(), MMSYSERR_NODRIVER);

    Rig rig;
    TWaveFileRecorder other(rig.in);
    // A path in a missing directory fails at Prepare and leaves the recorder Idle.
    EXPECT_FALSE(other.Prepare(rig.dir.file("no/such/dir/take.wav").c_str(), 22050, 1, 16));
    EXPECT_STREQ(other.GetErrorText(), wave_file_writer_text::kOpenFailed);
    EXPECT_EQ(other.GetState(), TWaveFileRecorder::Idle);
}

}  // namespace
