// The built tarnel program as a black box: every command on a generated
// recording, the names it derives, its failures, and its settings and
// equalizer files. Standard output is compared exactly (the seconds of the
// time line masked), with the files each run leaves and its exit code.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cd_image.h"
#include "support/linked_names.h"
#include "support/child_as_plain_user.h"
#include "support/melody.h"
#include "support/midi_notes.h"
#include "support/mido_reader.h"
#include "support/mpeg_wave.h"
#include "support/temp_dir.h"
#include "support/wave_file.h"
#include "support/wav_image.h"
#include "tarnel_run.h"

namespace fs = std::filesystem;
using tarnel_test::mask_time;
using tarnel_test::run_tarnel;

namespace {

const std::string banner = "\n Kestrelvandomires System  KUVO v2.7  Build 0501\n";
const std::string no_ini = "WARNING: Tarnel.ini not found.\n";
const std::string default_settings =
    "Pitch detection : Advanced Sensors\n"
    "Note determination method : PEAK\n"
    "Time Tick is 20 ms\n"
    "Minimal Note Duration is 40 ms\n"
    "MIDI Patch used is 0\n"
    "Polyphony is 9\n"
    "Bass Shift is 0 \n"
    "\n";
const std::string time_line = "Time spent ... N seconds !!\n";
const std::string default_ini =
    "Pitch Determination Method=3\n"
    "Pitch Time Tick=20\n"
    "FFT Bass Shift=60\n"
    "Sensors Bass Shift=0\n"
    "Adv. Sensors Bass Shift=0\n"
    "Adv. Sensors Auto Tune=1\n"
    "Adv. Sensors Harm. Filter=1\n"
    "Adv. Sensors Monophonic=0\n"
    "Note Determination Method=2\n"
    "Min Note Duration=40\n"
    "Music Patch=0\n"
    "Local Polyphony=7\n"
    "Peak Polyphony=9\n";

// A run without settings file prints this before its work.
const std::string preamble = banner + no_ini + default_settings;

std::string read_audio(const std::string& name) {
    return "Source name:" + name + " Length: 2.00s Freq: 44100 Channels: 2  16Bit\nReading Audio complete.\n";
}
// Two seconds of audio: a "+" for each.
const std::string audio_to_gs = "Processing Audio->GS:\n++\nProcessing Audio done.\n";
const std::string gs_to_nmap = "Processing GS->NMAP:\nProcessing GS done.\n";
const std::string nmap_to_mid = "Processing NMAP->MID:\nProcessing NMAP done.\n";
const std::string read_gs = "Read GS complete.\n";
const std::string read_nmp = "Read NMP complete.\n";
const std::string write_gs = "Writing GS complete.\n";
const std::string write_nmp = "Writing NMP complete.\n";
const std::string write_mid = "Write MIDI complete.\n";

// Through the stream's buffer whole, not a character at a time: the settings
// files of the bounds' tests are 16 MiB.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every regular file under dir, by path relative to it.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

// The recording of every run: a chord of C, E flat and G with an upper C,
// so that semitone band 39 (MIDI key 63) sounds, 44100 Hz stereo.
void write_recording(const fs::path& path) {
    const auto mono = testsig::render_notes({{60, 0.0, 1.0}, {63, 0.0, 2.0}, {67, 0.5, 1.5}, {72, 1.0, 1.0}}, 2.0, 44100);
    ASSERT_TRUE(testsig::write_wave_file(path.string(), testsig::interleave({mono, mono}), 44100, 2));
}

// The files of one "a x.wav" run, against which every other command's
// outputs are compared byte for byte.
class Reference {
public:
    static const Reference& get() {
        static const Reference reference;
        return reference;
    }
    std::string file(const std::string& name) const { return files_.at(name); }

private:
    Reference() {
        testsig::TempDir dir;
        write_recording(dir.path() / "x.wav");
        run_tarnel(dir.path().string(), {"a", "x.wav"});
        for (const char* name : {"x.wav", "x.gs", "x.dat", "x.nt", "x.mid"}) files_[name] = read_text(dir.path() / name);
    }
    std::map<std::string, std::string> files_;
};

struct CommandCase {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<std::string> inputs;  // reference files placed first (as "dir/x.*" when in a folder)
    std::string body;                 // what the run prints between the settings and the time line
    std::vector<std::string> written;
    int exit_code = 0;
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) { return out << c.label; }

// Place name (possibly in a folder) with the content of the reference file
// of the same file name.
void place(const fs::path& dir, const std::string& name) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    write_text(path, Reference::get().file(path.filename().string()));
}

class TarnelCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TarnelCommand, PrintsItsStepsAndWritesItsFiles) {
    const CommandCase& c = GetParam();
    testsig::TempDir dir;
    for (const std::string& input : c.inputs) place(dir.path(), input);
    const auto before = files_in(dir.path());

    const auto result = run_tarnel(dir.path().string(), c.arguments);

    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(mask_time(result.out), preamble + c.body + time_line);
    EXPECT_EQ(result.err, "");
    std::set<std::string> expected(c.written.begin(), c.written.end());
    expected.insert("tarnel.ini");
    std::set<std::string> written;
    for (const std::string& name : files_in(dir.path()))
        if (!before.count(name)) written.insert(name);
    EXPECT_EQ(written, expected);
    for (const std::string& name : c.written)
        EXPECT_EQ(read_text(dir.path() / name), Reference::get().file(fs::path(name).filename().string())) << name;
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), default_ini);
}

const std::string audio_run = read_audio("x.wav") + audio_to_gs;

INSTANTIATE_TEST_SUITE_P(
    Commands, TarnelCommand,
    ::testing::Values(
        CommandCase{"A", {"a", "x.wav"}, {"x.wav"},
                    audio_run + write_gs + gs_to_nmap + write_nmp + nmap_to_mid + write_mid,
                    {"x.gs", "x.dat", "x.nt", "x.mid"}},
        CommandCase{"AM_works_as_A", {"AM", "x"}, {"x.wav"},
                    audio_run + write_gs + gs_to_nmap + write_nmp + nmap_to_mid + write_mid,
                    {"x.gs", "x.dat", "x.nt", "x.mid"}},
        CommandCase{"C", {"c", "x.gs"}, {"x.gs"}, read_gs, {"x.dat"}},
        CommandCase{"CM", {"cm", "x"}, {"x.gs"}, read_gs + gs_to_nmap + write_nmp, {"x.nt"}},
        CommandCase{"D", {"d", "x.wav"}, {"x.wav"}, audio_run + gs_to_nmap + nmap_to_mid + write_mid,
                    {"x.dat", "x.mid"}},
        CommandCase{"R", {"r", "x"}, {"x.gs"}, read_gs + gs_to_nmap + nmap_to_mid + write_mid, {"x.mid"}},
        CommandCase{"RX_works_as_R", {"RX", "x.gs"}, {"x.gs"}, read_gs + gs_to_nmap + nmap_to_mid + write_mid,
                    {"x.mid"}},
        CommandCase{"RM", {"rm", "x"}, {"x.nt"}, read_nmp + nmap_to_mid + write_mid, {"x.mid"}},
        CommandCase{"W", {"w", "x.wav"}, {"x.wav"}, audio_run + write_gs + gs_to_nmap + nmap_to_mid + write_mid,
                    {"x.gs", "x.mid"}},
        CommandCase{"WM", {"wM", "x"}, {"x.wav"}, audio_run + gs_to_nmap + write_nmp + nmap_to_mid + write_mid,
                    {"x.nt", "x.mid"}},
        CommandCase{"unknown_command_does_nothing", {"q", "x.wav"}, {"x.wav"}, "", {}},
        CommandCase{"file_alone", {"x"}, {"x.wav"}, audio_run + gs_to_nmap + nmap_to_mid + write_mid, {"x.mid"}},
        CommandCase{"file_alone_in_a_dotted_folder_writes_here", {"dir.v2/x"}, {"dir.v2/x.wav"},
                    read_audio("dir.v2/x.wav") + audio_to_gs + gs_to_nmap + nmap_to_mid + write_mid, {"x.mid"}},
        CommandCase{"file_alone_with_dot_slash", {"./x.wav"}, {"x.wav"},
                    read_audio("./x.wav") + audio_to_gs + gs_to_nmap + nmap_to_mid + write_mid, {"x.mid"}},
        CommandCase{"command_writes_beside_the_input", {"w", "dir.v2/x"}, {"dir.v2/x.wav"},
                    read_audio("dir.v2/x.wav") + audio_to_gs + write_gs + gs_to_nmap + nmap_to_mid + write_mid,
                    {"dir.v2/x.gs", "dir.v2/x.mid"}},
        CommandCase{"missing_input", {"a", "missing.wav"}, {}, "ERROR: Can not read Audio file\n", {}, 2},
        CommandCase{"missing_gs_input", {"r", "missing"}, {},
                    "ERROR: Can note read GS file (May be wrong version)\n", {}, 2},
        CommandCase{"argument_too_long", {"a", std::string(256, 'n') + ".wav"}, {},
                    "ERROR: File name is longer than 255 characters\n", {}, 2},
        CommandCase{"derived_name_too_long", {std::string(252, 'n')}, {},
                    "ERROR: File name is longer than 255 characters\n", {}, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// On Linux only "/" separates folders: a file argument alone that holds a
// ":" or a "\" names a file of the current folder, and its MIDI file keeps
// the whole name, never replacing the user's file of the name's last part.
class TarnelFileAlone : public ::testing::TestWithParam<const char*> {};

TEST_P(TarnelFileAlone, KeepsColonsAndBackslashesInTheMidiFilesName) {
    const std::string input = GetParam();
    const std::string base = input.substr(0, input.find('.'));
    testsig::TempDir dir;
    write_text(dir.path() / input, Reference::get().file("x.wav"));
    write_text(dir.path() / "x.mid", "the user's own");

    const auto result = run_tarnel(dir.path().string(), {input});

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_time(result.out), preamble + read_audio(input) + audio_to_gs + gs_to_nmap + nmap_to_mid +
                                         write_mid + time_line);
    EXPECT_EQ(read_text(dir.path() / (base + ".mid")), Reference::get().file("x.mid"));
    EXPECT_EQ(read_text(dir.path() / "x.mid"), "the user's own");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tarnel.ini", input, base + ".mid", "x.mid"}));
}

INSTANTIATE_TEST_SUITE_P(Names, TarnelFileAlone, ::testing::Values("c:x.wav", "dir\\x.wav", "c:dir\\x.wav"),
                         [](const auto& info) {
                             std::string label = info.param;
                             for (char& c : label)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return label;
                         });

TEST(TarnelReference, FilesAreTheFormatsTheyClaim) {
    const Reference& r = Reference::get();
    EXPECT_EQ(r.file("x.gs").substr(0, 45), "Kestrelvandomires System GS file version 2.20");
    EXPECT_EQ(r.file("x.nt").substr(0, 46), "Kestrelvandomires System NMP file version 2.61");
    EXPECT_EQ(r.file("x.mid").substr(0, 4), "MThd");
    const std::string dat = r.file("x.dat");
    EXPECT_EQ(dat.find('\n'), size_t{9 + 84 * 5});
    EXPECT_EQ(dat.substr(0, 19), "0           1    2 ");
    // The GS file's frame count decides how many lines the dump has.
    int32_t frames = 0;
    std::memcpy(&frames, r.file("x.gs").data() + 45, 4);
    EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), frames + 1);
}

TEST(TarnelReference, MidiFileHoldsTheChordAndAnIndependentReaderAcceptsIt) {
    testsig::TempDir dir;
    write_text(dir.path() / "x.mid", Reference::get().file("x.mid"));
    const auto mido = testsig::mido_read((dir.path() / "x.mid").string());
    if (!mido.available) GTEST_SKIP() << "no python3 with mido";
    ASSERT_TRUE(mido.ok) << mido.output;
    EXPECT_NE(mido.output.find("copyright Created by KUVO 2.7"), std::string::npos) << mido.output;
    // Lines read "tick note_on channel key velocity"; note-offs are note_off.
    std::set<std::string> keys;
    std::istringstream lines(mido.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tick, kind, channel, key;
        if (words >> tick >> kind >> channel >> key && kind == "note_on") keys.insert(key);
    }
    EXPECT_EQ(keys, (std::set<std::string>{"60", "63", "67", "72"})) << mido.output;
}

TEST(Tarnel, SixtySecondsOfDigitalSilenceGiveAMidiFileWithoutNotes) {
    testsig::TempDir dir;
    const auto zeros = testsig::silence(60.0, 44100);
    ASSERT_TRUE(testsig::write_wave_file((dir.path() / "quiet.wav").string(), testsig::interleave({zeros, zeros}),
                                         44100, 2));
    const auto run = tarnel_test::run_tarnel(dir.path().string(), {"quiet.wav"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string mid = read_text(dir.path() / "quiet.mid");
    ASSERT_EQ(mid.substr(0, 4), "MThd");
    // The conductor track alone: no note track was written.
    size_t tracks = 0;
    for (size_t at = mid.find("MTrk"); at != std::string::npos; at = mid.find("MTrk", at + 4)) ++tracks;
    EXPECT_EQ(tracks, 1u);
}

TEST(Tarnel, WithoutArgumentsPrintsTheUsage) {
    testsig::TempDir dir;
    const auto result = run_tarnel(dir.path().string(), {});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(mask_time(result.out), preamble +
                                         "Usage : tarnel [command] <filename> \n\n"
                                         "Command [optional] :\n\n"
                                         "  R  - read GS file instead of WAV\n"
                                         "  W  - write GS file after calculations\n\n"
                                         "\n" +
                                         time_line);
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), default_ini);
}

// Empty, truncated and garbage inputs end the run with the reader's error.
TEST(Tarnel, DamagedInputsEndTheRunWithTheReadersError) {
    struct Damaged {
        const char* command;
        const char* name;
        std::string content;
        std::string body;
    };
    const std::string gs = Reference::get().file("x.gs");
    const std::string nt = Reference::get().file("x.nt");
    const std::string wav = Reference::get().file("x.wav");
    const std::string gs_error = "ERROR: Can note read GS file (May be wrong version)\n";
    const std::string nmp_error = "ERROR: Can note read NMP file (May be wrong version)\n";
    const std::string wav_error = "ERROR: Can not read Audio file\n";
    const Damaged cases[] = {
        {"r", "x.gs", "", gs_error},
        {"r", "x.gs", gs.substr(0, gs.size() / 2), gs_error},
        {"r", "x.gs", std::string(4096, '\x5a'), gs_error},
        {"rm", "x.nt", "", nmp_error},
        {"rm", "x.nt", nt.substr(0, nt.size() - 1), nmp_error},
        {"rm", "x.nt", std::string(300, '\xff'), nmp_error},
        {"w", "x.wav", "", wav_error},
        {"w", "x.wav", wav.substr(0, 30), wav_error},
        {"w", "x.wav", std::string(1000, 'R'), wav_error},
    };
    for (const Damaged& c : cases) {
        testsig::TempDir dir;
        write_text(dir.path() / c.name, c.content);
        const auto result = run_tarnel(dir.path().string(), {c.command, c.name});
        EXPECT_EQ(result.exit_code, 2) << c.command << " " << c.content.size();
        EXPECT_EQ(mask_time(result.out), preamble + c.body + time_line) << c.command << " " << c.content.size();
        EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", c.name}));
    }
}

// 64 KiB of audio claiming 1 sample per second would be hours once brought
// to the analysis rate; it is refused before any of it is converted.
TEST(Tarnel, RefusesAWavClaimingARateNoRecordingHas) {
    testsig::TempDir dir;
    testsig::write_bytes(dir.file("slow.wav"), testsig::wav_at_rate(1, 1, 65536 - 44));
    const auto result = run_tarnel(dir.path().string(), {"slow.wav"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out), preamble + "ERROR: Can not read Audio file\n" + time_line);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", "slow.wav"}));
}

// A WAV whose data chunk holds no bytes has no audio, whether the chunk is
// PCM or MPEG and whatever the chunk after it holds: the run fails at the
// first stage and writes nothing.
TEST(Tarnel, AWavWithAnEmptyDataChunkIsRefusedWhateverFollowsIt) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    testsig::TempDir dir;
    const auto tone = testsig::interleave({testsig::sine(440.0, 2.0, 44100), testsig::sine(660.0, 2.0, 44100)});
    ASSERT_TRUE(testsig::write_wave_file(dir.file("tone.wav"), tone, 44100, 2));
    ASSERT_EQ(std::system(("lame --quiet -t -b 128 " + dir.file("tone.wav") + " " + dir.file("tone.mp3")).c_str()), 0);
    std::vector<uint8_t> pcm_data;
    for (const int16_t sample : tone) testsig::put_le16(pcm_data, static_cast<uint16_t>(sample));
    const std::vector<uint8_t> mpeg_data = testsig::read_bytes(dir.file("tone.mp3"));
    const std::pair<const char*, std::vector<uint8_t>> inputs[] = {
        {"pcm.wav", testsig::riff_wave({{"fmt ", testsig::pcm_format(2, 44100, 16)}, {"data", {}}, {"LIST", pcm_data}})},
        {"mpeg.wav", testsig::mpeg_layer3_wav({}, 2, 44100, 0, {{"LIST", mpeg_data}})},
    };
    for (const auto& [name, image] : inputs) {
        testsig::TempDir run;
        testsig::write_bytes(run.file(name), image);
        const auto result = run_tarnel(run.path().string(), {name});
        EXPECT_EQ(result.exit_code, 2) << name;
        EXPECT_EQ(mask_time(result.out), preamble + "Source name:" + name +
                                             " Length: 0.00s Freq: 44100 Channels: 2  16Bit\nReading Audio complete.\n"
                                             "Processing Audio->GS:\n"
                                             "ERROR: Audio block selected for conversion is bad or too short\n" +
                                             time_line)
            << name;
        EXPECT_EQ(files_in(run.path()), (std::set<std::string>{"tarnel.ini", name}));
    }
}

// lame's header frame, delay and padding are not audio: an MP3 made from a
// melody's WAV gives the notes of the WAV, each starting within 5 ms.
TEST(Tarnel, AnMp3GivesTheNotesOfTheWavItWasMadeFrom) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    testsig::TempDir dir;
    const auto mono = testsig::render_notes(testsig::sample_tune(), 4.5, 44100);
    ASSERT_TRUE(testsig::write_wave_file(dir.file("tune.wav"), testsig::interleave({mono, mono}), 44100, 2));
    ASSERT_EQ(std::system(("lame --quiet -b 192 " + dir.file("tune.wav") + " " + dir.file("tune.mp3")).c_str()), 0);
    for (const char* input : {"tune.wav", "tune.mp3"}) {
        const auto run = run_tarnel(dir.path().string(), {input});
        ASSERT_EQ(run.exit_code, 0) << input << "\n" << run.out;
        fs::rename(dir.path() / "tune.mid", dir.path() / (std::string(input) + ".mid"));
    }
    const auto from_wav = testsig::midi_notes(dir.file("tune.wav.mid"));
    const auto from_mp3 = testsig::midi_notes(dir.file("tune.mp3.mid"));
    ASSERT_FALSE(from_wav.empty());
    ASSERT_EQ(from_mp3.size(), from_wav.size());
    for (size_t i = 0; i < from_wav.size(); ++i) {
        EXPECT_EQ(from_mp3[i].key, from_wav[i].key) << i;
        EXPECT_NEAR(from_mp3[i].seconds, from_wav[i].seconds, 0.005) << i;
    }
}

// A failed write leaves neither the file nor its staging copy, and the
// run ends as a failure after its time line.
TEST(Tarnel, OutputNameTakenByAFolderFailsTheRunAndLeavesNoFile) {
    testsig::TempDir dir;
    place(dir.path(), "x.wav");
    fs::create_directory(dir.path() / "x.gs");
    const auto result = run_tarnel(dir.path().string(), {"w", "x.wav"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out), preamble + audio_run + "ERROR: Error writing GS file\n" + time_line);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", "x.wav"}));
}

TEST(Tarnel, DumpNameTakenByAFolderFailsTheRun) {
    testsig::TempDir dir;
    place(dir.path(), "x.gs");
    fs::create_directory(dir.path() / "x.dat");
    const auto result = run_tarnel(dir.path().string(), {"c", "x.gs"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out), preamble + read_gs + "ERROR: Can't write to .DAT file\n" + time_line);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", "x.gs"}));
}

TEST(Tarnel, ReadOnlyOutputFolderFailsTheRunAndLeavesNoFile) {
    testsig::TempDir dir(testsig::TempReach::every_user);
    place(dir.path(), "ro/x.wav");
    const fs::path ro = dir.path() / "ro";
    // Root writes into any folder: run as nobody then, in a folder it may
    // write (for "tarnel.ini") holding one it may only read.
    const bool as_nobody = testsig::checks_run_as_nobody();
    if (as_nobody) ::chmod(dir.path().c_str(), 0777);
    ::chmod(ro.c_str(), 0555);
    const auto result = run_tarnel(dir.path().string(), {"a", "ro/x.wav"}, as_nobody);
    ::chmod(ro.c_str(), 0755);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out),
              preamble + read_audio("ro/x.wav") + audio_to_gs + "ERROR: Error writing GS file\n" + time_line);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", "ro/x.wav"}));
}

// A file the user may not write stays as it is, though the folder would let
// a new file be moved over it. Root may write any file: run as nobody then,
// in a folder open to every user, over a file of root's.
TEST(Tarnel, WriteProtectedOutputFileFailsTheRunAndStays) {
    testsig::TempDir dir(testsig::TempReach::every_user);
    place(dir.path(), "x.nt");
    const fs::path mid = dir.path() / "x.mid";
    const std::string earlier = "an earlier MIDI file";
    write_text(mid, earlier);
    ::chmod(mid.c_str(), 0444);
    const bool as_nobody = testsig::checks_run_as_nobody();
    if (as_nobody) ::chmod(dir.path().c_str(), 0777);
    const auto result = run_tarnel(dir.path().string(), {"rm", "x"}, as_nobody);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out),
              preamble + read_nmp + nmap_to_mid + "ERROR: Error writing MIDI file\n" + time_line);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"tarnel.ini", "x.nt", "x.mid"}));
    EXPECT_EQ(read_text(mid), earlier);
    EXPECT_EQ(fs::status(mid).permissions() & fs::perms::all, fs::perms(0444));
}

// Files a run rewrites keep their mode: a private settings file and MIDI
// file stay private.
TEST(Tarnel, RewrittenFilesKeepTheirMode) {
    testsig::TempDir dir;
    place(dir.path(), "x.nt");
    const fs::path ini = dir.path() / "tarnel.ini";
    const fs::path mid = dir.path() / "x.mid";
    write_text(ini, default_ini);
    write_text(mid, "an earlier MIDI file");
    ::chmod(ini.c_str(), 0600);
    ::chmod(mid.c_str(), 0600);
    const auto result = run_tarnel(dir.path().string(), {"rm", "x"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_text(mid), Reference::get().file("x.mid"));
    for (const fs::path& file : {ini, mid})
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600)) << file;
}

// Every file a run writes, the settings file too, goes through a link
// standing at its name: the link stays, and the file it names takes the
// bytes a plain run writes, or, when the link may not be followed, the run
// fails at its first output and no file it names changes.
class TarnelLinkedName : public ::testing::TestWithParam<testsig::LinkedNameCase> {};

TEST_P(TarnelLinkedName, WritesEveryFileThroughTheLinkAtItsName) {
    const testsig::LinkedNameCase& c = GetParam();
    testsig::TempDir dir;
    const std::string earlier = "an earlier file\n";
    const std::vector<uint8_t> earlier_bytes(earlier.begin(), earlier.end());
    std::vector<testsig::LinkedName> names;
    for (const char* name : {"tarnel.ini", "x.gs", "x.dat", "x.nt", "x.mid"})
        names.emplace_back(c, dir.path(), name, earlier_bytes);
    if (!names.front().made()) GTEST_SKIP() << "a link of another user's needs root";
    const fs::path folder = names.front().folder();
    place(folder, "x.wav");
    const bool had_settings = fs::exists(names.front().target());

    const auto result = run_tarnel(folder.string(), {"a", "x.wav"});

    EXPECT_EQ(result.exit_code, c.written ? 0 : 2) << result.out;
    for (const testsig::LinkedName& name : names) {
        const std::string file = fs::path(name.name()).filename().string();
        // The earlier line matches no key: it stays, and the keys follow it.
        const std::string bytes =
            file == "tarnel.ini" ? (had_settings ? earlier : "") + default_ini : Reference::get().file(file);
        name.expect_after(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TarnelLinkedName, ::testing::ValuesIn(testsig::linked_name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A named pipe where a file is expected holds no file: reading it must not
// wait for a writer. An input pipe is an input that cannot be read; a pipe
// in place of a settings or equalizer file counts as no such file, and the
// settings file written at the end takes its place.
struct PipeCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* pipe;
    std::vector<std::string> inputs;
    std::string body;
    std::set<std::string> files_after;
    int exit_code;
};

std::ostream& operator<<(std::ostream& out, const PipeCase& c) { return out << c.label; }

class TarnelPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(TarnelPipe, IsNoFileAndNeverWaitsForAWriter) {
    const PipeCase& c = GetParam();
    testsig::TempDir dir;
    for (const std::string& input : c.inputs) place(dir.path(), input);
    ASSERT_EQ(::mkfifo((dir.path() / c.pipe).c_str(), 0644), 0);

    const auto result = run_tarnel(dir.path().string(), c.arguments);

    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(mask_time(result.out), preamble + c.body + time_line);
    EXPECT_EQ(files_in(dir.path()), c.files_after);
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), default_ini);
}

const std::string gs_run = read_gs + gs_to_nmap + nmap_to_mid + write_mid;

INSTANTIATE_TEST_SUITE_P(
    Pipes, TarnelPipe,
    ::testing::Values(
        PipeCase{"audio_input", {"a", "x.wav"}, "x.wav", {}, "ERROR: Can not read Audio file\n", {"tarnel.ini"}, 2},
        PipeCase{"gs_input", {"r", "x.gs"}, "x.gs", {}, "ERROR: Can note read GS file (May be wrong version)\n",
                 {"tarnel.ini"}, 2},
        PipeCase{"nmp_input", {"rm", "x.nt"}, "x.nt", {}, "ERROR: Can note read NMP file (May be wrong version)\n",
                 {"tarnel.ini"}, 2},
        PipeCase{"settings_file", {"r", "x.gs"}, "tarnel.ini", {"x.gs"}, gs_run, {"tarnel.ini", "x.gs", "x.mid"}, 0},
        PipeCase{"equalizer_file", {"r", "x.gs"}, "freqcorr.set", {"x.gs"}, gs_run, {"tarnel.ini", "x.gs", "x.mid"},
                 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Output names of the longest length a slot holds are written like any
// other: staging them needs no longer name.
TEST(Tarnel, WritesOutputsOfTheLongestName) {
    testsig::TempDir dir;
    const std::string base(251, 'n');
    write_text(dir.path() / (base + ".wav"), Reference::get().file("x.wav"));
    const auto result = run_tarnel(dir.path().string(), {"w", base + ".wav"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_time(result.out), preamble + read_audio(base + ".wav") + audio_to_gs + write_gs + gs_to_nmap +
                                         nmap_to_mid + write_mid + time_line);
    EXPECT_EQ(read_text(dir.path() / (base + ".gs")), Reference::get().file("x.gs"));
    EXPECT_EQ(read_text(dir.path() / (base + ".mid")), Reference::get().file("x.mid"));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tarnel.ini", base + ".wav", base + ".gs", base + ".mid"}));
}

// A CD track through an image drive named by the environment: the same
// samples as the reference recording give the same pitch data and MIDI file.
TEST(Tarnel, ReadsACdTrackThroughAnImageDrive) {
    testsig::TempDir dir;
    const auto mono = testsig::render_notes({{60, 0.0, 1.0}, {63, 0.0, 2.0}, {67, 0.5, 1.5}, {72, 1.0, 1.0}}, 2.0, 44100);
    const auto audio = testsig::cd_frames(testsig::interleave({mono, mono}));
    write_text(dir.path() / "disc.raw", std::string(audio.begin(), audio.end()));
    // Two seconds are 150 frames of 588 stereo samples.
    write_text(dir.path() / "disc.txt", "audio disc.raw\ntrack 1 0\nleadout 150\n");
    const auto track = testsig::cda_track_file(1);
    write_text(dir.path() / "Track01.cda", std::string(track.begin(), track.end()));

    ASSERT_EQ(::setenv(kCdImageVariable, (dir.path() / "disc.txt").c_str(), 1), 0);
    const auto result = run_tarnel(dir.path().string(), {"w", "Track01.cda"});
    ::unsetenv(kCdImageVariable);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(mask_time(result.out), preamble + read_audio("Track01.cda") + audio_to_gs + write_gs + gs_to_nmap +
                                         nmap_to_mid + write_mid + time_line);
    EXPECT_EQ(read_text(dir.path() / "Track01.gs"), Reference::get().file("x.gs"));
    EXPECT_EQ(read_text(dir.path() / "Track01.mid"), Reference::get().file("x.mid"));
}

// A description of the image drive that no disc has, an endless device or
// one larger than any disc's, is refused at once: the user learns why on
// standard error, and the track is an input that cannot be read.
struct RefusedImageCase {
    const char* label;
    std::string (*make)(const fs::path& dir);  // the description's path
    const char* says;
};

std::ostream& operator<<(std::ostream& out, const RefusedImageCase& c) { return out << c.label; }

class TarnelRefusedImage : public ::testing::TestWithParam<RefusedImageCase> {};

TEST_P(TarnelRefusedImage, SaysWhyAndReadsNoTrack) {
    const RefusedImageCase& c = GetParam();
    testsig::TempDir dir;
    const auto track = testsig::cda_track_file(1);
    write_text(dir.path() / "Track01.cda", std::string(track.begin(), track.end()));
    const std::string description = c.make(dir.path());

    ASSERT_EQ(::setenv(kCdImageVariable, description.c_str(), 1), 0);
    const auto result = run_tarnel(dir.path().string(), {"w", "Track01.cda"});
    ::unsetenv(kCdImageVariable);

    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "The CD image description " + description + c.says + "\n");
    EXPECT_EQ(mask_time(result.out), preamble + "ERROR: Can not read Audio file\n" + time_line);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tarnel.ini", "Track01.cda", "disc.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Images, TarnelRefusedImage,
    ::testing::Values(RefusedImageCase{"endless_device",
                                       [](const fs::path& dir) {
                                           write_text(dir / "disc.txt", "");
                                           return std::string("/dev/zero");
                                       },
                                       " is not a regular file"},
                      RefusedImageCase{"two_mebibytes",
                                       [](const fs::path& dir) {
                                           // It would parse: a disc and a long comment.
                                           write_text(dir / "disc.txt", "track 1 0\nleadout 150\n#" +
                                                                            std::string(2 << 20, 'x') + "\n");
                                           return (dir / "disc.txt").string();
                                       },
                                       " is larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.label); });

// The settings file: records matched by their exact beginning, the first of
// two taken, values out of range (also beyond int32) warned about and
// corrected, other lines written back in their place, long lines split,
// carriage returns dropped.
TEST(TarnelSettings, FileIsReadWarnedAboutAndCorrected) {
    testsig::TempDir dir;
    const std::string line150(150, 'x');
    const std::string line103(103, 'y');
    write_text(dir.path() / "tarnel.ini",
               "Music Patch=12 ; piano\n"
               " Pitch Time Tick=30\n"
               "Pitch Time Tick=99999999999\n"
               "Pitch Time Tick=25\n" +
                   line150 + "\n" + line103 + "\n" +
                   "Peak Polyphony=+5\r\n"
                   "; tuned by ear\r\n"
                   "Pitch Determination Method=4\n"
                   "Min Note Duration\n"
                   "Local Polyphony=  -3\n");
    const std::string corrected =
        "Music Patch=12\n"
        " Pitch Time Tick=30\n"
        "Pitch Time Tick=20\n"
        "Pitch Time Tick=25\n" +
        line150.substr(0, 103) + "\n" + line150.substr(103) + "\n" + line103 + "\n" +
        "Peak Polyphony=5\n"
        "; tuned by ear\n"
        "Pitch Determination Method=3\n"
        "Min Note Duration\n"
        "Local Polyphony=7\n"
        "FFT Bass Shift=60\n"
        "Sensors Bass Shift=0\n"
        "Adv. Sensors Bass Shift=0\n"
        "Adv. Sensors Auto Tune=1\n"
        "Adv. Sensors Harm. Filter=1\n"
        "Adv. Sensors Monophonic=0\n"
        "Note Determination Method=2\n"
        "Min Note Duration=40\n";
    const std::string settings =
        "Pitch detection : Advanced Sensors\n"
        "Note determination method : PEAK\n"
        "Time Tick is 20 ms\n"
        "Minimal Note Duration is 40 ms\n"
        "MIDI Patch used is 12\n"
        "Polyphony is 5\n"
        "Bass Shift is 0 \n"
        "\n";

    const auto first = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_EQ(mask_time(first.out), banner +
                                        "WARN: Wrong WAVE->Pitch processing method set\n"
                                        "WARN: Time Tick must be in range 7..200\n"
                                        "WARN: Polyphony for Local must be in range 1..9\n" +
                                        settings + time_line);
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), corrected);

    // Read back, the corrected file is taken as it stands and stays the same.
    const auto second = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(mask_time(second.out), banner + settings + time_line);
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), corrected);
}

// A settings file larger than any can be stops the run before its work, and
// is left as it was: the user's file, whatever it holds, is not replaced.
TEST(TarnelSettings, AFileLargerThanAnySettingsFileStopsTheRunAndIsLeftAlone) {
    testsig::TempDir dir;
    const std::string huge = "Music Patch=12\n" + std::string(17 << 20, 'x') + "\n";
    write_text(dir.path() / "tarnel.ini", huge);
    write_text(dir.path() / "x.gs", Reference::get().file("x.gs"));

    const auto result = run_tarnel(dir.path().string(), {"r", "x.gs"});

    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(mask_time(result.out),
              banner + "ERROR: tarnel.ini is larger than a settings file can be (16 MiB, 1048576 lines); it is left "
                       "as it is\n" + time_line);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_text(dir.path() / "tarnel.ini"), huge);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tarnel.ini", "x.gs"}));
}

// The edges of the settings file's bounds. Every file within 16 MiB and
// 1,048,576 lines is taken; its rewrite, with long lines split into pieces of
// 103 characters, each on a line of its own, and the missing keys added, is at
// most 16,941,782 bytes in 1,211,477 lines, and is taken again and written
// back byte for byte. A file past what a rewrite can be is refused before the
// run's work, also one that only its own rewrite would take past it, and is
// left as it is.
constexpr size_t most_rewritten_bytes = (size_t{16} << 20) + (size_t{16} << 20) / 103 + 1 + 16 * 105;
constexpr size_t most_rewritten_lines = (size_t{1} << 20) + (size_t{16} << 20) / 103 + 16;

std::string repeated(size_t count, const std::string& piece) {
    std::string text;
    text.reserve(count * piece.size());
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// head, then lines of 103 characters up to exactly bytes.
std::string filled(size_t bytes, const std::string& head) {
    const std::string line = std::string(103, 'f') + "\n";
    std::string text = head + repeated((bytes - head.size()) / line.size(), line);
    if (text.size() < bytes) text += std::string(bytes - text.size() - 1, 'f') + "\n";
    return text;
}

// What tarnel writes back from text for the lines that no key touches.
std::string split_as_rewritten(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t feed = std::min(text.find('\n', at), text.size());
        const size_t end = feed > at && text[feed - 1] == '\r' ? feed - 1 : feed;
        do {
            const size_t piece = std::min<size_t>(end - at, 103);
            out.append(text, at, piece).push_back('\n');
            at += piece;
        } while (at < end);
        at = feed + 1;
    }
    return out;
}

struct IniEdgeCase {
    const char* label;
    std::string (*text)();
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const IniEdgeCase& c) { return out << c.label; }

class TarnelIniEdge : public ::testing::TestWithParam<IniEdgeCase> {};

TEST_P(TarnelIniEdge, AFileTakenIsTakenAfterItsRewriteAndOnePastItIsLeftAlone) {
    const IniEdgeCase& c = GetParam();
    testsig::TempDir dir;
    const fs::path ini = dir.path() / "tarnel.ini";
    const std::string text = c.text();
    write_text(ini, text);

    const auto first = run_tarnel(dir.path().string(), {"q", "x"});
    if (!c.taken) {
        EXPECT_EQ(first.exit_code, 2);
        EXPECT_EQ(mask_time(first.out),
                  banner + "ERROR: tarnel.ini is larger than a settings file can be (16 MiB, 1048576 lines); it is "
                           "left as it is\n" + time_line);
        EXPECT_TRUE(read_text(ini) == text) << "the file was written over";
        return;
    }
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_EQ(mask_time(first.out), banner + default_settings + time_line);
    const std::string rewritten = read_text(ini);
    const bool has_keys = text.find(default_ini) != std::string::npos;
    EXPECT_TRUE(rewritten == split_as_rewritten(text) + (has_keys ? "" : default_ini))
        << "rewritten to " << rewritten.size() << " bytes";
    EXPECT_LE(rewritten.size(), most_rewritten_bytes);
    EXPECT_LE(static_cast<size_t>(std::count(rewritten.begin(), rewritten.end(), '\n')), most_rewritten_lines);

    const auto second = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(mask_time(second.out), banner + default_settings + time_line);
    EXPECT_TRUE(read_text(ini) == rewritten) << "rewritten again to " << read_text(ini).size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, TarnelIniEdge,
    ::testing::Values(
        IniEdgeCase{"empty_lines_short_of_the_most", [] { return std::string(1048564, '\n'); }, true},
        IniEdgeCase{"the_most_empty_lines", [] { return std::string(1048576, '\n'); }, true},
        IniEdgeCase{"the_most_crlf_lines", [] { return repeated(1048576, "\r\n"); }, true},
        IniEdgeCase{"hash_lines_short_of_sixteen_mebibytes",
                    [] {
                        const std::string text = repeated(((16 << 20) - 200) / 101, std::string(100, '#') + "\n");
                        return text + std::string((16 << 20) - 200 - text.size() - 1, '#') + "\n";
                    },
                    true},
        IniEdgeCase{"one_line_of_sixteen_mebibytes", [] { return std::string(16 << 20, 'x'); }, true},
        IniEdgeCase{"sixteen_mebibytes_of_206_character_lines",
                    [] {
                        const std::string text = repeated((16 << 20) / 207, std::string(206, 'w') + "\n");
                        return text + std::string((16 << 20) - text.size(), 'w');
                    },
                    true},
        IniEdgeCase{"the_most_lines_the_last_filling_sixteen_mebibytes",
                    [] { return std::string(1048575, '\n') + std::string((16 << 20) - 1048575, 'x'); }, true},
        IniEdgeCase{"the_most_a_rewrite_writes", [] { return filled(most_rewritten_bytes, default_ini); }, true},
        IniEdgeCase{"one_byte_more", [] { return filled(most_rewritten_bytes, default_ini) + "\n"; }, false},
        IniEdgeCase{"the_most_a_rewrite_writes_without_the_keys",
                    [] { return filled(most_rewritten_bytes, "Pitch Time Tick=1\n"); }, false},
        IniEdgeCase{"one_line_more", [] { return std::string(most_rewritten_lines + 1, '\n'); }, false},
        IniEdgeCase{"the_most_lines_without_the_keys", [] { return std::string(most_rewritten_lines, '\n'); },
                    false}),
    [](const auto& info) { return std::string(info.param.label); });

// Lines whose rewrite could read back otherwise than written: a corrected
// number with no room after its "=" within the 103 characters a line is read
// as, and carriage returns that would end a record. Both runs use the same
// settings, and the second writes back what the first wrote, byte for byte.
struct IniRewriteCase {
    const char* label;
    std::string text;
    const char* shown;  // a line of the settings both runs print
};

std::ostream& operator<<(std::ostream& out, const IniRewriteCase& c) { return out << c.label; }

class TarnelIniRewrite : public ::testing::TestWithParam<IniRewriteCase> {};

TEST_P(TarnelIniRewrite, IsReadBackAsWrittenAndWrittenAgainByteForByte) {
    const IniRewriteCase& c = GetParam();
    testsig::TempDir dir;
    const fs::path ini = dir.path() / "tarnel.ini";
    write_text(ini, c.text);

    const auto first = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_NE(first.out.find(c.shown), std::string::npos) << first.out;
    const std::string rewritten = read_text(ini);
    const auto second = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_NE(second.out.find(c.shown), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("WARN"), std::string::npos) << second.out;
    EXPECT_EQ(read_text(ini), rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TarnelIniRewrite,
    ::testing::Values(
        IniRewriteCase{"a_corrected_number_ending_at_the_103rd_character",
                       "Pitch Time Tick" + std::string(85, ' ') + "=x\n", "Time Tick is 20 ms\n"},
        IniRewriteCase{"a_corrected_number_past_the_103rd_character",
                       "Pitch Time Tick" + std::string(86, ' ') + "=x\n", "Time Tick is 20 ms\n"},
        IniRewriteCase{"carriage_returns_ending_a_line", "Music Patch=5\r\r\n# note\r\r\r", "MIDI Patch used is 5\n"},
        IniRewriteCase{"a_carriage_return_ending_a_slice",
                       std::string(102, '#') + "\rMusic Patch=7\n" + std::string(103, '\r') + "Music Patch=9\n",
                       "MIDI Patch used is 7\n"},
        IniRewriteCase{"carriage_returns_before_a_nul", std::string("Music Patch=3\nab\r\0cd\n\r\r\0x\n", 26),
                       "MIDI Patch used is 3\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TarnelSettings, OtherMethodsPrintTheirOwnLines) {
    testsig::TempDir dir;
    write_text(dir.path() / "tarnel.ini",
               "Pitch Determination Method=1\nNote Determination Method=1\nFFT Bass Shift=35\n"
               "Local Polyphony=4\nPitch Time Tick=abc\n");
    const auto result = run_tarnel(dir.path().string(), {"q", "x"});
    EXPECT_EQ(mask_time(result.out), banner +
                                         "WARN: Time Tick must be in range 7..200\n"
                                         "Pitch detection : FFT\n"
                                         "Note determination method : OLD one\n"
                                         "Time Tick is 20 ms\n"
                                         "Minimal Note Duration is 40 ms\n"
                                         "MIDI Patch used is 0\n"
                                         "Polyphony is 4\n"
                                         "Bass Shift is 35 \n"
                                         "\n" +
                                         time_line);
}

// The equalizer file, seen through the note map a GS-to-NMAP run writes:
// each case must give the note map of the file it stands for.
struct FreqcorrCase {
    const char* label;
    const char* content;
    const char* same_as;  // the content whose note map it must equal
};

std::ostream& operator<<(std::ostream& out, const FreqcorrCase& c) { return out << c.label; }

std::string note_map_with(const char* freqcorr) {
    testsig::TempDir dir;
    place(dir.path(), "x.gs");
    if (freqcorr) write_text(dir.path() / "freqcorr.set", freqcorr);
    const auto result = run_tarnel(dir.path().string(), {"cm", "x.gs"});
    EXPECT_EQ(result.exit_code, 0);
    return read_text(dir.path() / "x.nt");
}

class TarnelFreqcorr : public ::testing::TestWithParam<FreqcorrCase> {};

TEST_P(TarnelFreqcorr, GivesTheNoteMapOfTheFileItStandsFor) {
    EXPECT_EQ(note_map_with(GetParam().content), note_map_with(GetParam().same_as));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TarnelFreqcorr,
    ::testing::Values(
        FreqcorrCase{"all_gains_1000_are_no_file", "40 1000\n41 1000\n", nullptr},
        FreqcorrCase{"reading_stops_at_a_word", "40 500 abc 41 0", "40 500"},
        FreqcorrCase{"pair_without_gain_is_not_applied", "40 500\n41", "40 500"},
        FreqcorrCase{"pair_with_a_broken_gain_is_not_applied", "40 500\n41 x0", "40 500"},
        FreqcorrCase{"bands_outside_1_to_84_are_skipped", "0 0\n85 0\n40 500", "40 500"},
        FreqcorrCase{"gain_above_1000_discards_the_file", "40 500\n41 1001", nullptr},
        FreqcorrCase{"negative_gain_discards_the_file", "40 500 41 -1", nullptr},
        FreqcorrCase{"gain_beyond_int32_discards_the_file", "40 4294967796", nullptr},
        FreqcorrCase{"later_pair_for_a_band_wins", "40 0\n40 500", "40 500"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TarnelFreqcorr, GainsChangeTheNoteMap) {
    const std::string none = note_map_with(nullptr);
    const std::string half = note_map_with("40 500");
    const std::string off = note_map_with("40 0");
    EXPECT_NE(half, none);
    EXPECT_NE(off, none);
    EXPECT_NE(off, half);
}

}  // namespace
