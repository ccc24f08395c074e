// CD tracks through the wave reader: identified at the disc's format,
// prepared only when the drive holds the track, and converted like any
// other source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/cd_library.h"
#include "audio/wave_reader.h"
#include "support/cd_image.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

namespace text = wave_reader_text;
using testsig::cda_track_file;
using testsig::cd_frames;
using testsig::cd_image;
using testsig::ScopedImageDrive;

// 40 CD frames of 588 stereo samples each (2352 bytes / 4) make the track's length.
constexpr uint32_t kTrackFrames = 40;
// The track starts 75 frames into the disc, after silence.
constexpr uint32_t kTrackStart = 75;

// Stereo audio of a whole number of CD frames, the two channels apart.
testsig::Samples TrackAudio() {
    // 40 × 588 = 23520 sample frames, about 0.533 seconds at 44100 Hz.
    const size_t frames = size_t{kTrackFrames} * 588;
    const double seconds = frames / 44100.0;
    testsig::Samples left = testsig::chord({261.63, 329.63, 392.0}, seconds, 44100, 20000.0);
    testsig::Samples right = testsig::sine(1000.0, seconds, 44100, 12000.0);
    // Both channels are cut or padded to exactly the track length, so the audio fills whole CD
    // frames.
    left.resize(frames);
    right.resize(frames);
    return testsig::interleave({left, right});
}

// The disc's audio: silence before the track, then the track.
std::vector<uint8_t> DiscAudio(const testsig::Samples& track) {
    // 75 × 2352 = 176400 zero bytes come before the track's frames.
    std::vector<uint8_t> bytes(size_t{kTrackStart} * 2352, 0);
    const std::vector<uint8_t> frames = cd_frames(track);
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    return bytes;
}

std::vector<int16_t> ReadAll(TWaveReader& reader) {
    std::vector<int16_t> out;
    // Reads are in blocks of 1000 frames; n frames hold n × OutputChannels samples.
    std::vector<int16_t> block(1000 * reader.OutputChannels());
    while (const uint32_t n = reader.Read(block.data(), 1000))
        out.insert(out.end(), block.begin(), block.begin() + n * reader.OutputChannels());
    return out;
}

struct TrackFile {
    testsig::TempDir dir;
    // `path` is built from `dir`, so `dir` has to stay declared first.
    std::string path = dir.file("Track01.cda");
    explicit TrackFile(std::vector<uint8_t> bytes = cda_track_file(1)) { testsig::write_bytes(path, bytes); }
};

// With no drive, the .cda file alone gives the 44-byte size and the disc format of 44100 Hz, 2
// channels, 16 bits, but no frames, and Prepare fails while the reader stays identified. Close
// releases the CD library (use count 0) and unloads it once.
TEST(WaveReaderCda, IdentifiesAtTheDiscFormatWithoutADrive) {
    CdImage image = cd_image({0}, 1000);
    image.noDrive = true;
    ScopedImageDrive drive(image);
    TrackFile track;
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(track.path.c_str())) << reader.ErrorText();
    EXPECT_EQ(reader.Kind(), afCDA);
    EXPECT_EQ(reader.FileSize(), 44u);
    EXPECT_EQ(reader.FileRate(), 44100u);
    EXPECT_EQ(reader.FileChannels(), 2);
    EXPECT_EQ(reader.FileBits(), 16);
    EXPECT_EQ(reader.Frames(), 0u);
    EXPECT_FALSE(reader.Prepare(22050, 1, 16));
    EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
    EXPECT_TRUE(reader.IsIdentified());
    reader.Close();
    EXPECT_EQ(CdUseCount(), 0);
    EXPECT_EQ(drive.kit().Counts().unloads, 1);
}

// The image lists only a track at frame 0, so track 2 from the .cda file has no entry and cannot
// be prepared.
TEST(WaveReaderCda, TrackMissingFromTheTableIsUnsupported) {
    ScopedImageDrive drive(cd_image({0}, 1000));
    TrackFile track(cda_track_file(2));
    TWaveReader reader;
    ASSERT_TRUE(reader.Identify(track.path.c_str()));
    EXPECT_FALSE(reader.PrepareNative());
    EXPECT_EQ(reader.ErrorText(), text::kUnsupportedFormat);
}

TEST(WaveReaderCda, BadOrMissingTrackFileIsRefusedWithoutLoadingTheDrive) {
    ScopedImageDrive drive(cd_image({0}, 1000));
    std::vector<uint8_t> shortFormat = cda_track_file(1);
    // Writing 23 at offset 16 makes a file Identify rejects as bad; neither that case nor the
    // missing file loads the drive.
    shortFormat[16] = 23;
    TrackFile bad(shortFormat);
    TWaveReader reader;
    EXPECT_FALSE(reader.Identify(bad.path.c_str()));
    EXPECT_EQ(reader.ErrorText(), text::kBadFile);
    EXPECT_FALSE(reader.Identify(bad.dir.file("none.CDA").c_str()));
    EXPECT_EQ(reader.ErrorText(), text::kOpenFailed);
    EXPECT_EQ(drive.kit().Counts().loads, 0);
}

// Opened natively, the reader gives 23520 frames, and they equal the track audio.
TEST(WaveReaderCda, NativeReadGivesTheTrackSamples) {
    const testsig::Samples audio = TrackAudio();
    ScopedImageDrive drive(cd_image({kTrackStart}, kTrackStart + kTrackFrames), DiscAudio(audio));
    TrackFile track;
    TWaveReader reader;
    ASSERT_TRUE(reader.OpenNative(track.path.c_str())) << reader.ErrorText();
    EXPECT_EQ(reader.Frames(), kTrackFrames * 588);
    EXPECT_EQ(reader.OutputLength(), kTrackFrames * 588);
    EXPECT_EQ(ReadAll(reader), audio);
    // Seeking to frame 1000 of stereo audio starts at sample index 2000.
    ASSERT_TRUE(reader.Seek(1000));
    std::vector<int16_t> two(4);
    ASSERT_EQ(reader.Read(two.data(), 2), 2u);
    EXPECT_EQ(two, std::vector<int16_t>(audio.begin() + 2000, audio.begin() + 2004));
}

// The same audio as a WAV file and as a CD track converts to the same
// samples at the analysis format.
TEST(WaveReaderCda, ConvertsLikeTheSameAudioInAWavFile) {
    // The same audio is converted to 22050 Hz mono both as a WAV file and as a track, giving 23520
    // / 2 = 11760 frames each.
    const testsig::Samples audio = TrackAudio();
    ScopedImageDrive drive(cd_image({kTrackStart}, kTrackStart + kTrackFrames), DiscAudio(audio));
    TrackFile track;
    const std::string wav = track.dir.file("same.wav");
    testsig::write_bytes(wav, testsig::pcm16_wav(audio, 2, 44100));

    TWaveReader fromWav, fromCd;
    ASSERT_TRUE(fromWav.Open(wav.c_str(), 22050, 1, 16)) << fromWav.ErrorText();
    ASSERT_TRUE(fromCd.Open(track.path.c_str(), 22050, 1, 16)) << fromCd.ErrorText();
    EXPECT_EQ(fromCd.OutputLength(), fromWav.OutputLength());
    EXPECT_EQ(fromCd.OutputLength(), kTrackFrames * 588 / 2);
    const std::vector<int16_t> expected = ReadAll(fromWav);
    ASSERT_EQ(expected.size(), kTrackFrames * 588 / 2);
    EXPECT_EQ(ReadAll(fromCd), expected);
}

// The way a user without a drive runs the programs: the environment names
// the image's description file.
TEST(WaveReaderCda, ReadsFromTheImageDriveTheEnvironmentNames) {
    // The description file names the raw audio and gives track 2 at frame 75 and the leadout at
    // 115; setting the variable makes the reader use this image.
    const testsig::Samples audio = TrackAudio();
    TrackFile track(cda_track_file(2));
    testsig::write_bytes(track.dir.file("disc.raw"), DiscAudio(audio));
    const std::string description = "# two tracks\naudio disc.raw\ntrack 1 0\ntrack 2 " +
                                    std::to_string(kTrackStart) + "\nleadout " +
                                    std::to_string(kTrackStart + kTrackFrames) + "\n";
    testsig::write_bytes(track.dir.file("disc.txt"), std::vector<uint8_t>(description.begin(), description.end()));
    ASSERT_EQ(setenv(kCdImageVariable, track.dir.file("disc.txt").c_str(), 1), 0);
    {
        TWaveReader reader;
        ASSERT_TRUE(reader.OpenNative(track.path.c_str())) << reader.ErrorText();
        EXPECT_EQ(ReadAll(reader), audio);
    }
    unsetenv(kCdImageVariable);
    EXPECT_EQ(CdUseCount(), 0);
}

// Two readers of the same track share one drive: after the first is destroyed the drive stays open
// for the second, it closes only when the second closes, and it was loaded once.
TEST(WaveReaderCda, TwoReadersShareTheDrive) {
    const testsig::Samples audio = TrackAudio();
    ScopedImageDrive drive(cd_image({kTrackStart}, kTrackStart + kTrackFrames), DiscAudio(audio));
    TrackFile track;
    auto first = std::make_unique<TWaveReader>();
    TWaveReader second;
    ASSERT_TRUE(first->Open(track.path.c_str(), 22050, 1, 16));
    ASSERT_TRUE(second.Open(track.path.c_str(), 44100, 2, 16));
    first.reset();
    EXPECT_EQ(drive.kit().OpenDrives(), 1);
    EXPECT_EQ(ReadAll(second), audio);
    second.Close();
    EXPECT_EQ(drive.kit().OpenDrives(), 0);
    EXPECT_EQ(drive.kit().Counts().loads, 1);
}

}  // namespace
