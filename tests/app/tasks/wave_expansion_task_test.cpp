/*
 * Tests TWaveExpansionTask, which decodes a source audio file chunk by chunk into a temporary WAV
 * file and hands that file over through TakeTemporaryFile. The fixture points the temporary folder
 * at a fresh directory and writes PCM sources into another. It runs each task the way the progress
 * window does: on a LongTaskWorker, then Finish on the test thread. A WatchedReader can be passed
 * in place of the task's own reader to record each read, cap the frames per read and cancel at a
 * given read. The tests check chunk boundaries, progress, the header and data of a file kept after
 * a cancel, failing reads and writes, the analysis format and the temporary names.
 */
#include "app/tasks/expansion/wave_expansion_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/tasks/worker/long_task_worker.h"
#include "support/encoder_tools.h"
#include "support/file_size_limit.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"
#include "watched_reader.h"

namespace fs = std::filesystem;

namespace {

// Frames per chunk. The cancel test fixes its size: three chunks of 16-bit stereo are 3 * 1048576
// bytes and 3 * kChunk frames, so kChunk * 4 bytes = 1048576.
constexpr uint32_t kChunk = TWaveExpansionTask::kChunkFrames;

// Reads a little-endian 32-bit value; the top byte is widened to uint32_t before the 24-bit shift,
// so a byte of 128 or more does not shift into an int's sign bit.
uint32_t le32_at(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// A mono 16-bit ramp of `frames` frames, so every frame differs from its
// neighbours and a misplaced chunk shows.
testsig::Samples ramp(uint32_t frames, int channels) {
    // Holds frames * channels interleaved samples, widened to size_t before multiplying; each
    // sample is i * 7 cut to 16 bits.
    testsig::Samples samples(size_t{frames} * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
    return samples;
}

class WaveExpansionTaskTest : public ::testing::Test {
protected:
    // The task creates its temporary files in this folder, which the tests then list through
    // temp.entries().
    WaveExpansionTaskTest() { set_temp_dir(hstring(temp.path().string())); }
    ~WaveExpansionTaskTest() override { set_temp_dir(hstring("")); }

    // Writes a PCM WAV source and returns its path.
    std::string source(const testsig::Samples& samples, int channels, int rate, const std::string& name = "song.wav") {
        const std::string path = sources.file(name);
        testsig::write_bytes(path, testsig::pcm16_wav(samples, channels, rate));
        return path;
    }

    // Runs the task as the progress window does: on a worker of its own,
    // then Finish on this thread.
    static void run(TWaveExpansionTask& task) {
        // Finish runs only after join, so it sees the worker's final state.
        LongTaskWorker worker;
        worker.start(task);
        worker.join();
        task.Finish();
    }

    testsig::TempDir sources;
    testsig::TempDir temp;
};

TEST_F(WaveExpansionTaskTest, ASourceOfExactlyOneChunkIsCopiedInOnePieceWithoutACheck) {
    auto reader = std::make_unique<WatchedReader>();
    WatchedReader& watched = *reader;
    // Cancelled from its first read: a cancel check would end the copy.
    watched.cancelAtRead = 1;
    TWaveExpansionTask task(source(ramp(kChunk, 1), 1, 8000).c_str(), false, std::move(reader));
    run(task);
    EXPECT_FALSE(task.failed.load()) << task.message;
    // One read of exactly kChunk frames and no second read, so the flag that read set was never
    // checked and the run succeeded.
    EXPECT_EQ(watched.asked, std::vector<uint32_t>{kChunk});
    // The position stays 0 for a single chunk, whereas kChunk + 1 frames reach 100 in the next
    // test.
    EXPECT_EQ(task.GetPosition(), 0);
    const auto file = task.TakeTemporaryFile();
    ASSERT_TRUE(file);
    // The header plus 2 bytes per mono 16-bit frame.
    EXPECT_EQ(fs::file_size(file->path().to_ansi()), TWaveFileWriter::kHeaderBytes + 2u * kChunk);
}

TEST_F(WaveExpansionTaskTest, OneFrameMoreIsAFullChunkAtOneHundredPercentAndALastPieceOfOneFrame) {
    auto reader = std::make_unique<WatchedReader>();
    WatchedReader& watched = *reader;
    TWaveExpansionTask task(source(ramp(kChunk + 1, 1), 1, 8000).c_str(), false, std::move(reader));
    EXPECT_EQ(task.GetMax(), 100);
    EXPECT_TRUE(task.HasProgress());
    run(task);
    EXPECT_FALSE(task.failed.load()) << task.message;
    // The first read asks for a whole chunk, the second for the one frame left.
    EXPECT_EQ(watched.asked, (std::vector<uint32_t>{kChunk, 1}));
    EXPECT_EQ(task.GetPosition(), 100);
}

TEST_F(WaveExpansionTaskTest, CancelAfterThreeChunksKeepsThemAsACompleteWavFile) {
    const testsig::Samples samples = ramp(4 * kChunk + 1000, 2);
    auto reader = std::make_unique<WatchedReader>();
    // The flag is set during the third read, so the check after three chunks ends the run with
    // those chunks already written.
    reader->cancelAtRead = 3;
    TWaveExpansionTask task(source(samples, 2, 44100).c_str(), false, std::move(reader));
    run(task);
    EXPECT_TRUE(task.failed.load());
    EXPECT_TRUE(task.canceled.load());
    EXPECT_EQ(task.message, kLongTaskCanceledText);
    const auto file = task.TakeTemporaryFile();
    ASSERT_TRUE(file);

    const std::vector<uint8_t> bytes = testsig::read_bytes(file->path().to_ansi());
    constexpr uint32_t kChunkBytes = 1048576;
    ASSERT_EQ(bytes.size(), TWaveFileWriter::kHeaderBytes + 3u * kChunkBytes);
    // Offset 4 holds the RIFF size, which is the file size less 8; with 3 * 1048576 data bytes it
    // is that plus 38, which puts kHeaderBytes at 46.
    EXPECT_EQ(le32_at(bytes, 4), 3u * kChunkBytes + 38);
    // Offset 42 holds the data chunk's size, which counts only the PCM bytes.
    EXPECT_EQ(le32_at(bytes, 42), 3u * kChunkBytes);
    const std::vector<uint8_t> pcm = testsig::le16_bytes(samples);
    // The kept data is the source's first three chunks, byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + TWaveFileWriter::kHeaderBytes, bytes.end()),
              std::vector<uint8_t>(pcm.begin(), pcm.begin() + 3 * kChunkBytes));
    TWaveReader back;
    ASSERT_TRUE(back.OpenNative(file->path().c_str())) << back.ErrorText();
    EXPECT_EQ(back.OutputLength(), 3 * kChunk);
}

TEST_F(WaveExpansionTaskTest, EachChunkWritesOnlyTheFramesItsReadDelivered) {
    const testsig::Samples samples = ramp(2 * kChunk + 10, 1);
    auto reader = std::make_unique<WatchedReader>();
    WatchedReader& watched = *reader;
    // Each read delivers at most 1000 frames, so a chunk asked for in full gets only part of it.
    watched.mostPerRead = 1000;
    TWaveExpansionTask task(source(samples, 1, 8000).c_str(), false, std::move(reader));
    run(task);
    EXPECT_FALSE(task.failed.load()) << task.message;
    // The three chunk reads deliver 1000, 1000 and 10 frames, and only those 2010 frames are
    // written, at 2 bytes each for mono 16-bit.
    EXPECT_EQ(watched.delivered(), (std::vector<uint32_t>{1000, 1000, 10}));
    const auto file = task.TakeTemporaryFile();
    const std::vector<uint8_t> bytes = testsig::read_bytes(file->path().to_ansi());
    ASSERT_EQ(bytes.size(), TWaveFileWriter::kHeaderBytes + 2u * 2010);
    EXPECT_EQ(le32_at(bytes, 42), 2u * 2010);
    const std::vector<uint8_t> pcm = testsig::le16_bytes(samples);
    // The first 2000 data bytes after the 46-byte header equal the first 1000 source frames, so
    // short reads leave no gaps.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + TWaveFileWriter::kHeaderBytes, bytes.begin() + 46 + 2000),
              std::vector<uint8_t>(pcm.begin(), pcm.begin() + 2000));
}

TEST_F(WaveExpansionTaskTest, AShortWriteFailsWithTheWritersTextAndLeavesNoFile) {
    const std::string path = source(ramp(kChunk + 10, 2), 2, 44100);
    TWaveExpansionTask task(path.c_str(), false);
    {
        // Room for the header and part of the first chunk.
        testsig::ScopedFileSizeLimit limit(100000);
        run(task);
    }
    EXPECT_TRUE(task.failed.load());
    EXPECT_FALSE(task.canceled.load());
    // The writer's text is passed on, and the run counts as failed, not cancelled.
    EXPECT_EQ(task.message, "Could not write file.");
    EXPECT_FALSE(task.TakeTemporaryFile());
    // The partly written file is removed from the temporary folder.
    EXPECT_TRUE(temp.entries().empty());
}

TEST_F(WaveExpansionTaskTest, ASourceThatDoesNotOpenFailsWithTheReadersTextBeforeAnyFile) {
    const std::string path = sources.file("noise.wav");
    testsig::write_bytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    TWaveExpansionTask task(path.c_str(), false);
    run(task);
    EXPECT_TRUE(task.failed.load());
    // The reader's open error ends the run before any temporary file is created.
    EXPECT_EQ(task.message, "Bad audio file.");
    EXPECT_FALSE(task.TakeTemporaryFile());
    EXPECT_TRUE(temp.entries().empty());
}

TEST_F(WaveExpansionTaskTest, TheAnalysisFormatIsMonoSixteenBitsAt22050Hz) {
    // The second argument asks for the analysis format: a 1 s stereo source at 44100 Hz comes back
    // as about 22050 mono frames, within 2.
    TWaveExpansionTask task(source(ramp(44100, 2), 2, 44100).c_str(), true);
    run(task);
    ASSERT_FALSE(task.failed.load()) << task.message;
    const auto file = task.TakeTemporaryFile();
    TWaveReader back;
    ASSERT_TRUE(back.OpenNative(file->path().c_str())) << back.ErrorText();
    EXPECT_EQ(back.FileRate(), 22050u);
    EXPECT_EQ(back.FileChannels(), 1);
    EXPECT_EQ(back.FileBits(), 16);
    EXPECT_NEAR(back.OutputLength(), 22050u, 2u);
}

TEST_F(WaveExpansionTaskTest, TwoExpansionsOfOneSourceMakeTwoNumberedFilesThatGoWithTheirObjects) {
    const std::string path = source(ramp(100, 1), 1, 8000, "Take 2.mp3.wav");
    TWaveExpansionTask first(path.c_str(), false);
    TWaveExpansionTask second(path.c_str(), false);
    run(first);
    run(second);
    auto one = first.TakeTemporaryFile();
    auto two = second.TakeTemporaryFile();
    ASSERT_TRUE(one && two);
    const std::string a = fs::path(one->path().to_ansi()).filename().string();
    const std::string b = fs::path(two->path().to_ansi()).filename().string();
    // rfind at position 0 tests for a prefix: the name is w_ followed by the source name without
    // its last extension.
    EXPECT_EQ(a.rfind("w_Take 2.mp3", 0), 0u) << a;
    EXPECT_EQ(b.rfind("w_Take 2.mp3", 0), 0u) << b;
    // Each expansion gets its own numbered name, so two runs of one source do not collide.
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).extension(), ".wav");
    EXPECT_EQ(temp.entries().size(), 2u);
    one.reset();
    two.reset();
    // Each file is deleted when its object is released.
    EXPECT_TRUE(temp.entries().empty());
}

// Only "/" separates folders: the temporary name keeps a ":" or a "\" of
// the source's name.
TEST_F(WaveExpansionTaskTest, TheTemporaryNameKeepsTheWholeFileNamePart) {
    TWaveExpansionTask task(source(ramp(100, 1), 1, 8000, "c:dir\\take.wav").c_str(), false);
    run(task);
    ASSERT_FALSE(task.failed.load()) << task.message;
    const auto file = task.TakeTemporaryFile();
    ASSERT_TRUE(file);
    const std::string name = fs::path(file->path().to_ansi()).filename().string();
    // Only the part from the last dot on is dropped, so c:dir\take.wav gives a name starting
    // w_c:dir\take, placed directly in the temporary folder.
    EXPECT_EQ(name.rfind("w_c:dir\\take", 0), 0u) << name;
    EXPECT_EQ(fs::path(file->path().to_ansi()).parent_path(), temp.path());
}

}  // namespace
