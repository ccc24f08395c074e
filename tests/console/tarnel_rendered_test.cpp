// tarnel on a recording rendered from a known MIDI file with fluidsynth and
// the TimGM6mb General MIDI soundfont: the MIDI file it writes must hold
// most of the original's notes, and with the bass shift the README advises
// their onsets line up with the audio. Skipped where fluidsynth, the
// soundfont or the independent MIDI reader is missing.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/midi_image.h"
#include "support/mido_reader.h"
#include "support/temp_dir.h"
#include "tarnel_run.h"

namespace {

constexpr char soundfont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Onset {
    double seconds;
    int key;
};

// Note-ons of a mido dump ("tick note_on channel key velocity" lines),
// ticks turned into seconds at 120 beats per minute.
std::vector<Onset> onsets_of(const std::string& dump) {
    std::istringstream lines(dump);
    std::string word;
    int division = 0;
    std::vector<Onset> onsets;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (line.rfind("type ", 0) == 0) {
            while (words >> word)
                if (word == "ticks") words >> division;
            continue;
        }
        long tick = 0;
        std::string kind;
        int channel = 0, key = 0, velocity = 0;
        if (words >> tick >> kind >> channel >> key >> velocity && kind == "note_on" && velocity > 0 && division > 0)
            onsets.push_back({static_cast<double>(tick) / division * 0.5, key});
    }
    return onsets;
}

// Renders original.mid in dir into melody.wav as the README shows.
bool render(const testsig::TempDir& dir) {
    const std::string command = std::string("fluidsynth -ni -g 0.8 -r 44100 -F ") + dir.file("melody.wav") + " " +
                                soundfont + " " + dir.file("original.mid") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Seconds from the note's start to the nearest found note of its key, within
// -0.25 .. 0.4 s; none when there is no such note.
std::optional<double> lag_of(const Onset& note, const std::vector<Onset>& found) {
    std::optional<double> best;
    for (const Onset& candidate : found) {
        const double lag = candidate.seconds - note.seconds;
        if (candidate.key == note.key && lag > -0.25 && lag < 0.4 && (!best || std::fabs(lag) < std::fabs(*best)))
            best = lag;
    }
    return best;
}

// Each test renders piano notes it writes itself; without fluidsynth or the
// soundfont there is nothing to render.
class TarnelRendered : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) GTEST_SKIP() << "no fluidsynth";
        if (!std::filesystem::exists(soundfont)) GTEST_SKIP() << "no TimGM6mb soundfont";
    }

    // Writes the keys as piano notes one after another (a rest of `rest`
    // ticks before each, `length` ticks long, 480 ticks to the quarter) into
    // original.mid, renders it into melody.wav and gives the notes' onsets as
    // the independent reader reads them; nothing without that reader.
    std::optional<std::vector<Onset>> render_piano(const std::vector<int>& keys, uint32_t rest, uint32_t length) {
        testsig::MidiImage image(480, 0);
        auto& track = image.track();
        track.program(0, 0, 0);
        for (int key : keys) track.on(rest, 0, static_cast<uint8_t>(key), 100).off(length, 0, static_cast<uint8_t>(key));
        track.end(480);
        testsig::write_bytes(dir.file("original.mid"), image.bytes());
        const auto original = testsig::mido_read(dir.file("original.mid"));
        if (!original.available) return std::nullopt;
        EXPECT_TRUE(original.ok) << original.output;
        EXPECT_TRUE(render(dir));
        return onsets_of(original.output);
    }

    // The onsets of the MIDI file tarnel writes from melody.wav.
    std::vector<Onset> transcribed_onsets() {
        const auto run = tarnel_test::run_tarnel(dir.path().string(), {"melody.wav"});
        EXPECT_EQ(run.exit_code, 0) << run.out;
        const auto written = testsig::mido_read(dir.file("melody.mid"));
        EXPECT_TRUE(written.ok) << written.output;
        return onsets_of(written.output);
    }

    testsig::TempDir dir;
};

TEST_F(TarnelRendered, MidiFileHoldsMostOfTheOriginalsNotes) {
    // A C major scale up and down on the piano, eighth notes at 120 beats
    // per minute (a quarter of a second each).
    const std::vector<int> keys = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60};
    const auto expected = render_piano(keys, 0, 240);
    if (!expected) GTEST_SKIP() << "no python3 with mido";
    ASSERT_EQ(expected->size(), keys.size());
    const auto found = transcribed_onsets();
    // A note counts as found when a note of its key starts within 100 ms of
    // it: the analysis frame is 20 ms and the piano's attack spreads over a
    // few frames.
    int matched = 0;
    for (const Onset& note : *expected)
        for (const Onset& candidate : found)
            if (candidate.key == note.key && std::fabs(candidate.seconds - note.seconds) <= 0.1) {
                ++matched;
                break;
            }
    EXPECT_GE(matched * 5, static_cast<int>(expected->size()) * 4);
}

// The default method's onsets lag the audio more the lower the note; the
// README's advice, "Adv. Sensors Bass Shift" 90, brings every octave of the
// piano within 50 ms of it.
TEST_F(TarnelRendered, BassShiftNinetyLinesThePianosOnsetsUpWithTheAudio) {
    // The Cs from C2 to C6, one at a time: 0.6 s each, 0.2 s apart.
    const std::vector<int> keys = {36, 48, 60, 72, 84};
    const auto expected = render_piano(keys, 192, 576);
    if (!expected) GTEST_SKIP() << "no python3 with mido";
    ASSERT_EQ(expected->size(), keys.size());

    std::vector<double> lags[2];
    for (const int shift : {0, 90}) {
        {
            std::ofstream ini(dir.file("tarnel.ini"));
            ini << "Adv. Sensors Bass Shift=" << shift << "\n";
        }
        const auto found = transcribed_onsets();
        for (const Onset& note : *expected) {
            const auto lag = lag_of(note, found);
            ASSERT_TRUE(lag) << "key " << note.key << " shift " << shift;
            lags[shift == 0 ? 0 : 1].push_back(*lag);
        }
    }
    // Unshifted: C2 well over 100 ms late, C6 within 50 ms.
    EXPECT_GT(lags[0].front(), 0.1);
    EXPECT_LT(lags[0].back(), 0.05);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_LE(std::fabs(lags[1][i]), 0.05) << "key " << keys[i];
}

}  // namespace
