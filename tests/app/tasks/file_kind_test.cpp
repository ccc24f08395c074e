/*
 * Checks how GetFileKind classifies a path and whether it flags the audio as compressed, and which
 * kinds IsWaveKind counts as wave kinds. A table test writes each case's bytes into one shared
 * temporary folder, or leaves the name absent, then compares the returned Kind and Compressed
 * fields. The cases show MIDI and GS decided by the exact extension in any letter case, and every
 * other name left to the wave reader. Separate tests cover a folder named like a MIDI file, and an
 * MP3 made by the lame encoder when it is installed.
 */
#include "app/tasks/file_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cd_image.h"
#include "support/encoder_tools.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

// One classification case: the file name, the content to write, whether to create the file at all,
// and the expected Kind and Compressed values.
struct KindCase {
    const char* name;
    std::vector<uint8_t> bytes;  // written to the file; none for a name alone
    // Separates a missing file from an empty one: empty.cda is created with no bytes and
    // missing.wav is never created, yet both must come out fkUnknown.
    bool written;
    int32_t kind;
    uint8_t compressed;
};

// A 0.1 s stereo 16-bit PCM WAV tone at 22050 Hz, used wherever a readable wave file is needed.
std::vector<uint8_t> pcmWav() { return testsig::pcm16_wav(testsig::stereo_tone(0.1, 22050, 2), 2, 22050); }

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

TEST(FileKind, MidiAndGSGoByTheirWholeExtensionInAnyCaseTheRestByTheWaveReader) {
    const KindCase cases[] = {
        // The extension alone decides, whatever the file holds or whether it exists.
        {"song.mid", {}, false, fkMIDI, 0},
        {"song.MiD", {}, false, fkMIDI, 0},
        {"song.MID", bytesOf("not MIDI at all"), true, fkMIDI, 0},
        {"take.gs", {}, false, fkGS, 0},
        {"take.Gs", {}, false, fkGS, 0},
        // A longer extension is not MIDI; the wave reader knows no ".midi".
        {"song.midi", bytesOf("MThd"), true, fkUnknown, 0},
        {"take.gsx", {}, false, fkUnknown, 0},
        {"no extension", pcmWav(), true, fkUnknown, 0},
        {"tone.wav", pcmWav(), true, fkWave, 0},
        {"TONE.WAV", pcmWav(), true, fkWave, 0},
        {"alaw.wav", testsig::wav_at_rate(8000, 6, 4000), true, fkWave, 1},
        {"track01.cda", testsig::cda_track_file(1), true, fkCDAudio, 0},
        {"garbage.wav", bytesOf("RIFF garbage that is no WAVE file at all"), true, fkUnknown, 0},
        {"garbage.mp3", std::vector<uint8_t>(3000, 0x11), true, fkUnknown, 0},
        {"missing.wav", {}, false, fkUnknown, 0},
        {"empty.cda", {}, true, fkUnknown, 0},
    };
    testsig::TempDir dir;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.written) testsig::write_bytes(path, c.bytes);
        const TFileKind kind = GetFileKind(QString::fromStdString(path));
        EXPECT_EQ(kind.Kind, c.kind);
        EXPECT_EQ(kind.Compressed, c.compressed);
    }
}

TEST(FileKind, AFolderWithADotIsNoExtensionOfTheNameInIt) {
    testsig::TempDir dir;
    const std::string folder = dir.file("songs.mid");
    std::filesystem::create_directory(folder);
    // The name inside has no extension even though its folder ends in .mid, so it is unknown; the
    // folder path itself is MIDI by its extension alone.
    EXPECT_EQ(GetFileKind(QString::fromStdString(folder + "/take")).Kind, fkUnknown);
    EXPECT_EQ(GetFileKind(QString::fromStdString(folder)).Kind, fkMIDI);
}

TEST(FileKind, AnMP3IsMPEGAndAlwaysCompressed) {
    if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    testsig::TempDir dir;
    const std::string raw = dir.file("tone.raw");
    testsig::write_bytes(raw, testsig::le16_bytes(testsig::stereo_tone(0.5, 44100, 2)));
    const std::string mp3 = dir.file("tone.Mp3");
    // Encodes headerless 16-bit signed little-endian stereo samples at 44.1 kHz into a file whose
    // extension is written in mixed case.
    ASSERT_TRUE(
        testsig::run_quietly("lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian " + raw + " " + mp3));
    const TFileKind kind = GetFileKind(QString::fromStdString(mp3));
    EXPECT_EQ(kind.Kind, fkMPEG);
    EXPECT_EQ(kind.Compressed, 1);
}

TEST(FileKind, OnlyWaveMPEGAndCDTracksAreWaveKinds) {
    EXPECT_TRUE(IsWaveKind(fkWave));
    EXPECT_TRUE(IsWaveKind(fkMPEG));
    EXPECT_TRUE(IsWaveKind(fkCDAudio));
    EXPECT_FALSE(IsWaveKind(fkMIDI));
    EXPECT_FALSE(IsWaveKind(fkGS));
    EXPECT_FALSE(IsWaveKind(fkUnknown));
}
