/*
 * Tests which sources are expanded into a temporary WAV, and ExpandToTempFile itself. The fixture
 * points the program's temporary folder at an empty directory and registers a progress form. The
 * tests encode a tone with external encoders or write a PCM WAV, expand it, and compare the made
 * file with what TWaveReader decodes from the source. A cancel must keep a shorter complete WAV,
 * and a failed write or an unreadable source must throw its text and leave the folder empty.
 */
#include "app/tasks/expand_to_temp_file.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ui/fit_path.h"
#include "app/tasks/expansion/wave_expansion_task.h"
#include "app/tasks/long_operation_form.h"
#include "app/tasks/run_long_task.h"
#include "audio/wave_reader.h"
#include "support/encoder_tools.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"
#include "watched_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChunk = TWaveExpansionTask::kChunkFrames;

struct ChoiceCase {
    const char* what;
    int32_t kind;
    uint8_t compressed;
    uint8_t compressedToTemp;
    uint8_t cdToTemp;
    bool expands;
};

TEST(ExpandsToTempFile, FollowsTheKindAndTheTwoOptions) {
    // Only a compressed WAV or MPEG under CompressedToTemp, or a CD track under CdToTemp, expands;
    // PCM WAV, MIDI, GS and unknown kinds never do, whatever the options.
    const ChoiceCase cases[] = {
        {"compressed WAV, option on", fkWave, 1, 1, 0, true},
        {"compressed WAV, option off", fkWave, 1, 0, 1, false},
        {"MPEG, option on", fkMPEG, 1, 1, 0, true},
        {"MPEG, option off", fkMPEG, 1, 0, 1, false},
        {"PCM WAV, both on", fkWave, 0, 1, 1, false},
        {"CD track, CD option on", fkCDAudio, 0, 0, 1, true},
        {"CD track, CD option off", fkCDAudio, 0, 1, 0, false},
        {"MIDI, both on", fkMIDI, 0, 1, 1, false},
        {"GS, both on", fkGS, 0, 1, 1, false},
        {"unknown, both on", fkUnknown, 0, 1, 1, false},
    };
    for (const ChoiceCase& c : cases) {
        wGenDataBlock options;
        options.CompressedToTemp = c.compressedToTemp;
        options.CdToTemp = c.cdToTemp;
        EXPECT_EQ(ExpandsToTempFile(TFileKind{c.kind, c.compressed}, options), c.expands) << c.what;
    }
}

// Every frame of a prepared reader.
std::vector<uint8_t> readAll(TWaveReader& reader) {
    // The buffer holds OutputLength frames of OutputBlockAlign bytes each, and the read must
    // return all of them.
    std::vector<uint8_t> bytes(size_t{reader.OutputLength()} * reader.OutputBlockAlign());
    EXPECT_EQ(reader.Read(bytes.data(), reader.OutputLength()), reader.OutputLength());
    return bytes;
}

// What the wave reader decodes from a file in its own format.
std::vector<uint8_t> decoded(const std::string& path) {
    TWaveReader reader;
    EXPECT_TRUE(reader.OpenNative(path.c_str())) << reader.ErrorText();
    return readAll(reader);
}

class ExpandToTempFileTest : public ::testing::Test {
protected:
    ExpandToTempFileTest() {
        // ExpandToTempFile writes into the folder set here and shows its progress on the
        // registered form; the destructor undoes both so no later test sees them.
        set_temp_dir(hstring(temp.path().string()));
        setLongOperationForm(&form);
    }
    ~ExpandToTempFileTest() override {
        setLongOperationForm(nullptr);
        set_temp_dir(hstring(""));
    }

    // A test tone as 16-bit little-endian raw data for the encoders.
    std::string raw(double seconds, int rate, int channels) {
        const std::string path = sources.file("tone.raw");
        // Samples are written as 16-bit little-endian, the raw format the encoder command lines
        // are told to read.
        testsig::write_bytes(path, testsig::le16_bytes(testsig::stereo_tone(seconds, rate, channels)));
        return path;
    }

    // Expands `path` in its own format and checks that the one file made
    // holds exactly what the wave reader decodes from the source.
    void expectsTheDecodedAudio(const std::string& path, const std::string& name) {
        QString caption, description;
        // A zero-delay timer fires only once an event loop runs, which here happens during the
        // expansion while the form is up, so the caption and text are read as shown then.
        QTimer::singleShot(0, &form, [&] {
            caption = form.windowTitle();
            description = form.LDescription->text();
        });
        TExpandedSource expanded = ExpandToTempFile(hstring(path), false);
        EXPECT_EQ(caption, "Expanding Source Data...");
        EXPECT_EQ(description, FitPathToWidth(QString::fromStdString(path), 50));
        ASSERT_TRUE(expanded.file);
        EXPECT_FALSE(expanded.canceled);
        const fs::path made = expanded.file->path().to_ansi();
        EXPECT_EQ(made.parent_path(), temp.path());
        // The made file is named w_ followed by the source's stem, ends in .wav and is the only
        // entry in the folder.
        EXPECT_EQ(made.filename().string().rfind("w_" + name, 0), 0u) << made;
        EXPECT_EQ(made.extension(), ".wav");
        EXPECT_EQ(temp.entries(), std::set<std::string>{made.filename().string()});
        const std::vector<uint8_t> source = decoded(path);
        ASSERT_GT(source.size(), 0u);
        EXPECT_TRUE(source == decoded(made.string()));
        // Releasing the file deletes it from disk.
        expanded.file.reset();
        EXPECT_FALSE(fs::exists(made));
    }

    testsig::TempDir sources;
    testsig::TempDir temp;
    TiLongOperationForm form;
};

TEST_F(ExpandToTempFileTest, AnMp3ExpandsToOneTemporaryWavHoldingWhatTheReaderDecodes) {
    if (!testsig::have_tool("lame")) GTEST_SKIP() << "lame is not installed";
    const std::string mp3 = sources.file("tune.mp3");
    // 13 s: two full chunks and a last piece.
    ASSERT_TRUE(testsig::run_quietly("lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian " +
                                     raw(13.0, 44100, 2) + " " + mp3));
    expectsTheDecodedAudio(mp3, "tune");
}

TEST_F(ExpandToTempFileTest, ACompressedWavExpandsToOneTemporaryWavHoldingWhatTheReaderDecodes) {
    if (!testsig::have_tool("sox")) GTEST_SKIP() << "sox is not installed";
    const std::string wav = sources.file("adpcm.wav");
    ASSERT_TRUE(testsig::run_quietly("sox -D -t raw -e signed -b 16 -L -r 22050 -c 1 " + raw(13.0, 22050, 1) +
                                     " -e ima-adpcm -b 4 " + wav));
    expectsTheDecodedAudio(wav, "adpcm");
}

TEST_F(ExpandToTempFileTest, ACancelReturnsTheShorterFileAsACompleteWav) {
    const std::string path = sources.file("long.wav");
    // 25 s is longer than three chunks, since 13 s already spans two full chunks and a piece.
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::stereo_tone(25.0, 44100, 2), 2, 44100));
    auto reader = std::make_unique<WatchedReader>();
    // The watched reader cancels at its third read, so the copy stops after three full chunks.
    reader->cancelAtRead = 3;
    TExpandedSource expanded = ExpandToTempFile(hstring(path), false, std::move(reader));
    EXPECT_TRUE(expanded.canceled);
    ASSERT_TRUE(expanded.file);
    const std::vector<uint8_t> copied = decoded(expanded.file->path().to_ansi());
    const std::vector<uint8_t> whole = decoded(path);
    // Each frame is two 16-bit channels, four bytes, so three chunks are 3 * kChunk * 4 bytes, and
    // they must equal the start of the whole decode.
    ASSERT_EQ(copied.size(), 3u * kChunk * 4);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), whole.begin()));
}

TEST_F(ExpandToTempFileTest, AFailureThrowsItsTextAndLeavesNoTemporaryFile) {
    const std::string path = sources.file("long.wav");
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::stereo_tone(7.0, 44100, 2), 2, 44100));
    std::string text;
    try {
        // Seven seconds of 44100 Hz stereo 16-bit audio is 7 * 44100 * 4 = 1,234,800 bytes, well
        // past the 200000-byte limit, so a write fails during the expansion; the limit ends with
        // the try block.
        testsig::ScopedFileSizeLimit limit(200000);
        ExpandToTempFile(hstring(path), false);
    } catch (const std::runtime_error& failure) {
        text = failure.what();
    }
    EXPECT_EQ(text, "Could not write file.");
    // No partly written temporary file remains after the failure.
    EXPECT_TRUE(temp.entries().empty());
}

TEST_F(ExpandToTempFileTest, ASourceThatCannotBeReadThrowsTheReadersText) {
    std::string text;
    try {
        // A missing file fails at the reader, and its text is what the caller gets.
        ExpandToTempFile(hstring(sources.file("missing.mp3")), false);
    } catch (const std::runtime_error& failure) {
        text = failure.what();
    }
    EXPECT_EQ(text, "Attempt to open file failed.");
    EXPECT_TRUE(temp.entries().empty());
}

}  // namespace
