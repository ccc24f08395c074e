// tarnel on a recording rendered from a known MIDI file with fluidsynth and
// the TimGM6mb General MIDI soundfont: the MIDI file it writes must hold
// most of the original's notes. Skipped where fluidsynth, the soundfont or
// the independent MIDI reader is missing.
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

TEST(TarnelRendered, MidiFileHoldsMostOfTheOriginalsNotes) {
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) GTEST_SKIP() << "no fluidsynth";
    if (!std::filesystem::exists(soundfont)) GTEST_SKIP() << "no TimGM6mb soundfont";

    // A C major scale up and down on the piano, eighth notes at 120 beats
    // per minute (a quarter of a second each).
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60};
    testsig::MidiImage image(480, 0);
    auto& track = image.track();
    track.program(0, 0, 0);
    for (int key : keys) track.on(0, 0, static_cast<uint8_t>(key), 100).off(240, 0, static_cast<uint8_t>(key));
    track.end(480);
    testsig::TempDir dir;
    testsig::write_bytes(dir.file("original.mid"), image.bytes());
    const auto original = testsig::mido_read(dir.file("original.mid"));
    if (!original.available) GTEST_SKIP() << "no python3 with mido";
    ASSERT_TRUE(original.ok) << original.output;

    const std::string render = std::string("fluidsynth -ni -g 0.8 -r 44100 -F ") + dir.file("melody.wav") + " " +
                               soundfont + " " + dir.file("original.mid") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(render.c_str()), 0);

    const auto run = tarnel_test::run_tarnel(dir.path().string(), {"melody.wav"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const auto written = testsig::mido_read(dir.file("melody.mid"));
    ASSERT_TRUE(written.ok) << written.output;

    const auto expected = onsets_of(original.output);
    const auto found = onsets_of(written.output);
    ASSERT_EQ(expected.size(), std::size(keys));
    // A note counts as found when a note of its key starts within 100 ms of
    // it: the analysis frame is 20 ms and the piano's attack spreads over a
    // few frames.
    int matched = 0;
    for (const Onset& note : expected)
        for (const Onset& candidate : found)
            if (candidate.key == note.key && std::fabs(candidate.seconds - note.seconds) <= 0.1) {
                ++matched;
                break;
            }
    EXPECT_GE(matched * 5, static_cast<int>(expected.size()) * 4) << written.output;
}

}  // namespace
