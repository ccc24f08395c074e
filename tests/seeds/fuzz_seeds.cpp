// Writes the seed inputs of every fuzz target, made from the same fixtures
// the tests build, so each run starts from well-formed files and mutates
// them instead of having to find the formats from nothing.
//
//   fuzz_seeds <folder>      writes <folder>/<target>/<seed> for every target
//
// Seeds that need an encoder (lame, twolame) are left out where it is missing.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmidev.h"
#include "engine/hstring.h"
#include "engine/notes_determine.h"
#include "engine/notes_midi.h"
#include "support/cd_image.h"
#include "support/encoder_tools.h"
#include "support/midi_image.h"
#include "support/mpeg_wave.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path root;

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root / target);
    testsig::write_bytes((root / target / name).string(), bytes);
}

Bytes text_bytes(const std::string& text) { return {text.begin(), text.end()}; }


Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An encoder's file made from a short test tone, or nothing without it.
Bytes encoded(const testsig::TempDir& dir, const std::string& tool, const std::string& options,
              const std::string& out_name, int rate, int channels) {
    if (!testsig::have_tool(tool)) return {};
    const std::string wav = dir.file("tone.wav"), out = dir.file(out_name);
    testsig::write_bytes(wav, testsig::pcm16_wav(testsig::stereo_tone(0.3, rate, channels), channels, rate));
    if (!testsig::run_quietly(tool + " " + options + " '" + wav + "' '" + out + "'")) return {};
    return testsig::read_bytes(out);
}

void audio_seeds(const testsig::TempDir& dir) {
    const auto mono = testsig::stereo_tone(0.05, 8000, 1);
    const auto stereo = testsig::stereo_tone(0.02, 44100, 2);
    seed("wav_header_fuzz", "8000-1-16.wav", testsig::pcm16_wav(mono, 1, 8000));
    seed("wav_header_fuzz", "44100-2-16.wav", testsig::pcm16_wav(stereo, 2, 44100));
    seed("wav_header_fuzz", "11025-1-8.wav", testsig::pcm8_wav(Bytes(400, 0x80), 1, 11025));
    // Rates no recording has, which the reader refuses.
    for (const int rate : {1, 3, 1999})
        seed("wav_header_fuzz", std::to_string(rate) + "-1-16.wav", testsig::pcm16_wav(mono, 1, rate));

    const Bytes mp3 = encoded(dir, "lame", "--quiet -b 64", "tone.mp3", 44100, 1);
    const Bytes mp3_low = encoded(dir, "lame", "--quiet -V 5", "low.mp3", 22050, 2);
    const Bytes mp2 = encoded(dir, "twolame", "--quiet -b 128", "tone.mp2", 44100, 2);
    for (const auto& [name, bytes] : {std::pair{"44100-1.mp3", mp3}, {"22050-2-vbr.mp3", mp3_low}, {"44100-2.mp2", mp2}}) {
        if (bytes.empty()) continue;
        seed("mpeg_frame_fuzz", name, bytes);
    }
    if (!mp3.empty()) {
        seed("wav_header_fuzz", "44100-1-mpeg.wav", testsig::mpeg_layer3_wav(mp3, 1, 44100, 0));
        // Frames after a data chunk of no bytes, which are not its audio.
        seed("wav_header_fuzz", "44100-1-mpeg-after-empty-data.wav",
             testsig::mpeg_layer3_wav({}, 1, 44100, 0, {{"LIST", mp3}}));
    }

    // Conversion chain: the source and target formats, a seek, then PCM.
    Bytes chain;
    testsig::put_le32(chain, 44100);
    testsig::put_le32(chain, 22050);
    chain.push_back(1);     // two source channels
    chain.push_back(0);     // one target channel
    chain.push_back(0x03);  // 16-bit source, 16-bit target
    testsig::put_le32(chain, 300);
    seed("wave_converter_fuzz", "44100-2-to-22050-1", concat(chain, testsig::le16_bytes(stereo)));

    // A CD track file (the even length takes it as it is) and the drive's
    // table of contents of a two-track disc.
    const Bytes track = testsig::cda_track_file(1);
    Bytes toc = {0, 2 + 3 * 8, 1, 2};
    for (const auto& [number, start] : {std::pair<uint8_t, uint32_t>{1, 0}, {2, 10}, {0xAA, 30}}) {
        toc.insert(toc.end(), {0, 0x10, number, 0});
        for (int shift = 24; shift >= 0; shift -= 8) toc.push_back(static_cast<uint8_t>(start >> shift));
    }
    seed("file_cda_fuzz", "track1", concat(concat({static_cast<uint8_t>(track.size())}, track), toc));
}

// The note maps of the note tests: every band at the floor of a normalised
// map, with a melody of held bands and a chord on top.
void fill_levels(int16_t* level, int32_t frame) {
    for (int32_t b = 0; b < semitone_bands; ++b) level[b] = -6000;
    const int32_t melody[] = {36, 38, 40, 41, 43};
    level[melody[(frame / 10) % 5]] = 0;
    if (frame >= 20 && frame < 40)
        for (const int32_t b : {24, 28, 31}) level[b] = -1500;
}

void document_seeds(const testsig::TempDir& dir) {
    constexpr int32_t frames = 60, step = 441;
    hfguess gs;
    gs.step = step;
    gs.alloc_frames(frames, true);
    for (int32_t i = 0; i < frames; ++i) fill_levels(gs.frame(i).level, i);
    gs.max_level();
    if (gs.save(dir.file("x.gs").c_str()) == 0) seed("gs_reader_fuzz", "melody.gs", testsig::read_bytes(dir.file("x.gs")));

    AlgorithmData settings;
    hfnmap nmap;
    nmap.from_gs(gs);
    Bytes levels;
    for (int32_t i = 0; i < frames; ++i)
        for (const int16_t l : nmap.frame(i).level) testsig::put_le16(levels, static_cast<uint16_t>(l));
    notes_determine(nmap, settings);
    if (nmap.save(dir.file("x.nt").c_str()) == 0) seed("nmp_reader_fuzz", "melody.nt", testsig::read_bytes(dir.file("x.nt")));

    // Note determination: eight settings bytes, 84 equalizer bytes below 128
    // (every gain 1000), the pitch method and the step, then the levels.
    Bytes determine = {0, 6, 8, 33, 60, 0, 90, 2};
    determine.insert(determine.end(), semitone_bands, 0);
    determine.insert(determine.end(), {3, step & 0xff, step >> 8});
    seed("notes_determine_fuzz", "melody", concat(determine, levels));

    // MIDI generation: tempo and metre bytes, then the note records.
    Bytes records = {90, 2};
    for (int32_t i = 0; i < nmap.notes.count(); ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&nmap.notes[i]);
        records.insert(records.end(), bytes, bytes + sizeof(hfnote));
    }
    seed("notes_midi_fuzz", "melody", records);

    hmidev events;
    notes_to_events(nmap, events);
    hmid mid;
    events_to_mid(events, mid, settings);
    hmb& image = mid.image();
    const Bytes written(image.buf(), image.buf() + image.size());
    seed("midi_file_reader_fuzz", "written.mid", concat({0}, written));
    testsig::MidiImage played(480);
    played.track().tempo(0, 500000).program(0, 0, 0).on(0, 0, 60, 100).off(480, 0, 60).end(0);
    played.track().on(0, 1, 64, 90).controller(240, 1, 7, 100).off(240, 1, 64).end(0);
    seed("midi_file_reader_fuzz", "two-tracks.mid", concat({0}, played.bytes()));
}

void settings_seeds() {
    seed("settings_files_fuzz", "tarnel.ini",
         text_bytes("Pitch Determination Method=3\nPitch Time Tick=20\nAdv. Sensors Auto Tune=1\n"
                    "Note Determination Method=2\nMin Note Duration=40\nPeak Polyphony=9\nOther=kept\n"));
    // Carriage returns ending a line, a slice of a long one, or the text
    // before a NUL: each a record's end that a rewrite must keep as it is.
    seed("settings_files_fuzz", "carriage-returns.ini",
         text_bytes(std::string("Music Patch=5\r\r\nab\r\0cd\n", 23) + std::string(102, '#') + "\rPeak Polyphony=4\n"));
    seed("settings_files_fuzz", "freqcorr.set", text_bytes("40 500\n41 700\n84 1000\n"));

    hmb stored;
    hstring("/tmp/kuvo").write(stored);
    hstring().write(stored);
    const auto blob = AlgorithmData().to_blob();
    stored.append(blob.data(), static_cast<int32_t>(blob.size()));
    seed("stored_data_fuzz", "strings-and-settings", Bytes(stored.buf(), stored.buf() + stored.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 3;
    }
    root = argv[1];
    try {
        testsig::TempDir dir;
        audio_seeds(dir);
        document_seeds(dir);
        settings_seeds();
    } catch (const char* text) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", text);
        return 1;
    }
    return 0;
}
