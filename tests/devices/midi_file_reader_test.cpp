/*
 * Tests the standard MIDI file reader on byte images built with MidiImage. SmfOpen checks the
 * header, the chunks and every event of every track before it succeeds, and it leaves the merged
 * event stream at its end. A caller therefore calls SmfChase first, which collects program,
 * controller and tempo state up to a tick and leaves the stream there. SmfNextEvent then reads the
 * tracks merged by tick. The tempo map built at open drives SmfTicksToMs and SmfMsToTicks. The
 * tests also cover variable-length numbers and error texts.
 */
#include "devices/midi_file_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/midi_image.h"
#include "support/midi_tempo_song.h"

using testsig::ManyTempoSong;
using testsig::MidiImage;
using testsig::TempoSong;
using testsig::TimedEvent;
using testsig::midi_chunk;

namespace {

// Only expects success, so a failed open still returns a null pointer; tests that dereference it
// when the open may fail assert non-null first.
std::unique_ptr<SmfFile> OpenOk(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<SmfFile> file;
    EXPECT_EQ(SmfOpen(bytes.data(), uint32_t(bytes.size()), file), SmfSuccess);
    return file;
}

// Checks the contract that SmfOpen sets the file exactly when it returns success, whatever the
// image.
int OpenCode(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<SmfFile> file;
    const int code = SmfOpen(bytes.data(), uint32_t(bytes.size()), file);
    EXPECT_EQ(file != nullptr, code == SmfSuccess);
    return code;
}

// One valid file: two tracks with notes, a tempo change and a SysEx.
std::vector<uint8_t> SmallSong() {
    // The first track's tempo events and end add up to 0 + 192 + 96 = 288 ticks, which is the file
    // length. The second track ends at 96 and sets program 5 on channel 0.
    MidiImage image(96);
    image.track().tempo(0, 500000).tempo(192, 250000).end(96);
    image.track().program(0, 0, 5).on(0, 0, 60, 100).off(96, 0, 60).sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).end(0);
    return image.bytes();
}

// Overwrites the big-endian header length that follows "MThd" at bytes 4 to 7, leaving the rest of
// the image unchanged.
std::vector<uint8_t> WithHeaderLength(std::vector<uint8_t> bytes, uint32_t length) {
    bytes[4] = uint8_t(length >> 24);
    bytes[5] = uint8_t(length >> 16);
    bytes[6] = uint8_t(length >> 8);
    bytes[7] = uint8_t(length);
    return bytes;
}

// The first track chunk's length field sits right after the 14-byte header.
std::vector<uint8_t> WithFirstTrackLength(std::vector<uint8_t> bytes, uint32_t length) {
    // Writes the most significant byte first, at byte 18.
    for (int i = 0; i < 4; ++i) bytes[18 + i] = uint8_t(length >> (24 - 8 * i));
    return bytes;
}

// Writes the events as given, so the caller must supply the end-of-track meta event.
std::vector<uint8_t> OneTrack(uint16_t division, const std::vector<uint8_t>& events) {
    MidiImage image(division);
    image.track().raw(events);
    return image.bytes();
}

struct ParseCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
};

// Each case is one image and the code SmfOpen must return for it; most are the small song with one
// field broken.
std::vector<ParseCase> ParseCases() {
    const std::vector<uint8_t> song = SmallSong();
    // A zero delta followed by the end-of-track meta with no data, which is the smallest valid
    // track body.
    const std::vector<uint8_t> eot{0x00, 0xFF, 0x2F, 0x00};
    // "Header length past image" uses size - 7: the header data starts at byte 8, so size - 8
    // would end exactly at the image end, and size - 7 runs one byte past it. With 0xFFFFFFFC, 8
    // plus the length wraps 32 bits to 4, and the case must still fail. Setting b[11] to 1 counts
    // one track. A foreign chunk is accepted only after the counted tracks. The bytes 0x8F FF FF
    // FF 7F give a tick of 0xFFFFFFFF, which is rejected, while 0x7E, one less, opens.
    std::vector<ParseCase> cases = {
        {"valid song", song, SmfSuccess},
        {"empty image", {}, SmfInvalidFile},
        {"seven bytes", {'M', 'T', 'h', 'd', 0, 0, 0}, SmfInvalidFile},
        {"wrong magic", [&] { auto b = song; b[3] = 'x'; return b; }(), SmfInvalidFile},
        {"header length 5", WithHeaderLength(song, 5), SmfInvalidFile},
        {"header length past image", WithHeaderLength(song, uint32_t(song.size()) - 7), SmfInvalidFile},
        {"header length near 2^32", WithHeaderLength(song, 0xFFFFFFFC), SmfInvalidFile},
        {"header with extra bytes", [] { MidiImage m(96); m.extraHeader = {1, 2}; m.track().end(0); return m.bytes(); }(), SmfSuccess},
        {"counted track missing", [] { MidiImage m(96); m.trackCount = 2; m.track().end(0); return m.bytes(); }(), SmfInvalidFile},
        {"track chunk of other type", [] { auto b = MidiImage(96).bytes(); b[11] = 1; auto c = midi_chunk("MTrx", {0, 0xFF, 0x2F, 0}); b.insert(b.end(), c.begin(), c.end()); return b; }(), SmfInvalidFile},
        {"track length past image", WithFirstTrackLength(song, 1000), SmfInvalidFile},
        {"track length near 2^32", WithFirstTrackLength(song, 0xFFFFFFFA), SmfInvalidFile},
        {"vendor chunk before tracks", [] { auto b = MidiImage(96).bytes(); b[11] = 1; auto v = midi_chunk("XFIH", {1, 2, 3}); auto t = midi_chunk("MTrk", {0, 0xFF, 0x2F, 0}); b.insert(b.end(), v.begin(), v.end()); b.insert(b.end(), t.begin(), t.end()); return b; }(), SmfInvalidFile},
        {"vendor chunk after tracks", [&] { auto b = song; auto v = midi_chunk("XFIH", {1, 2, 3}); b.insert(b.end(), v.begin(), v.end()); return b; }(), SmfSuccess},
        {"no tracks", MidiImage(96).bytes(), SmfSuccess},
        {"format 2", [] { MidiImage m(96, 2); m.track().on(0, 0, 60, 1).end(10); return m.bytes(); }(), SmfSuccess},
        {"running status first", OneTrack(96, {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"status F1", OneTrack(96, {0x00, 0xF1, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"status F8", OneTrack(96, {0x00, 0xF8, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"status FE", OneTrack(96, {0x00, 0xFE, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"tempo of length 2", OneTrack(96, {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"tempo of 0", OneTrack(96, {0x00, 0xFF, 0x51, 0x03, 0, 0, 0, 0x00, 0xFF, 0x2F, 0x00}), SmfSuccess},
        {"no end of track", OneTrack(96, {0x00, 0x90, 0x3C, 0x40}), SmfInvalidFile},
        {"event after end cut short", OneTrack(96, {0x00, 0x90, 0x3C}), SmfInvalidFile},
        {"division 0", OneTrack(0, eot), SmfInvalidFile},
        {"smpte without ticks per frame", OneTrack(0xE700, eot), SmfInvalidFile},
        {"smpte 25 x 40", OneTrack(0xE728, eot), SmfSuccess},
        {"delta beyond 32 bits", OneTrack(96, {0x90, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"tick sum reaching 2^32", OneTrack(96, {0x88, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40, 0x88, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"tick 2^32 - 1", OneTrack(96, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"tick 2^32 - 2", OneTrack(96, {0x8F, 0xFF, 0xFF, 0xFF, 0x7E, 0xFF, 0x2F, 0x00}), SmfSuccess},
        {"meta length beyond 32 bits", OneTrack(96, {0x00, 0xFF, 0x01, 0x90, 0x80, 0x80, 0x80, 0x00, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"meta length past track", OneTrack(96, {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        // Lengths whose sum with the bytes before them wraps 32 bits.
        {"meta length near 2^32", OneTrack(96, {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7B, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"sysex length near 2^32", OneTrack(96, {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7C, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"meta length unterminated", OneTrack(96, {0x00, 0xFF, 0x01, 0x81, 0x81, 0x81}), SmfInvalidFile},
        {"sysex past track", OneTrack(96, {0x00, 0xF0, 0x05, 0x01, 0x02, 0x00, 0xFF, 0x2F, 0x00}), SmfInvalidFile},
        {"sysex fits exactly", OneTrack(96, {0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00}), SmfSuccess},
        {"end of track with data", OneTrack(96, {0x00, 0xFF, 0x2F, 0x02, 0x00, 0x00}), SmfSuccess},
        {"bytes after end of track", OneTrack(96, {0x00, 0xFF, 0x2F, 0x00, 0x12, 0x34}), SmfSuccess},
    };
    return cases;
}

// Runs each ParseCase through SmfOpen as its own test instance.
class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, OpenGivesCode) { EXPECT_EQ(OpenCode(GetParam().bytes), GetParam().code); }

// Test names take the case names with every character that is not a letter or digit turned into an
// underscore, since gtest accepts only those in parameter names.
INSTANTIATE_TEST_SUITE_P(Images, ParseTest, ::testing::ValuesIn(ParseCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Tries every prefix from the empty image up to one byte short of the whole; none may open.
TEST(MidiFileReader, EveryTruncationOfAValidFileIsInvalid) {
    const std::vector<uint8_t> song = SmallSong();
    for (size_t size = 0; size < song.size(); ++size) {
        std::vector<uint8_t> cut(song.begin(), song.begin() + size);
        EXPECT_EQ(OpenCode(cut), SmfInvalidFile) << size;
    }
}

// The fixed seed makes the rounds repeatable. Each round overwrites one to four random bytes of a
// valid song. Any file that still opens is chased and converted at the largest tick and
// millisecond values, so a bad table built at open shows up here.
TEST(MidiFileReader, GarbageNeverOpensAsAnythingButACode) {
    std::mt19937 random(11);
    const std::vector<uint8_t> song = SmallSong();
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = song;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        std::unique_ptr<SmfFile> file;
        const int code = SmfOpen(bytes.data(), uint32_t(bytes.size()), file);
        ASSERT_TRUE(code == SmfSuccess || code == SmfInvalidFile) << code;
        if (file) {
            SmfChaseState state;
            SmfChase(*file, file->lengthTicks / 2, state);
            SmfTicksToMs(*file, 0xFFFFFFFF);
            SmfMsToTicks(*file, 0xFFFFFFFF);
        }
    }
}

// The source vector is destroyed at the end of the inner scope, before the chase reads events, so
// the file must keep its own copy. Chasing to 1000, past the 288-tick length, ends with
// SmfEndOfFile after taking program 5.
TEST(MidiFileReader, OpenCopiesTheImage) {
    std::unique_ptr<SmfFile> file;
    {
        std::vector<uint8_t> bytes = SmallSong();
        ASSERT_EQ(SmfOpen(bytes.data(), uint32_t(bytes.size()), file), SmfSuccess);
    }
    SmfChaseState state;
    EXPECT_EQ(SmfChase(*file, 1000, state), SmfEndOfFile);
    EXPECT_EQ(state.program[0], 5);
    EXPECT_EQ(SmfClose(std::move(file)), SmfSuccess);
}

// The length is 288 because the first track ends at 192 + 96; format, track count and division
// come from the header as written.
TEST(MidiFileReader, OpenGivesTheHeaderAndLengthAndLeavesTheStreamAtItsEnd) {
    auto file = OpenOk(SmallSong());
    EXPECT_EQ(file->format, 1u);
    EXPECT_EQ(file->trackCount, 2u);
    EXPECT_EQ(file->division, 96u);
    EXPECT_EQ(file->lengthTicks, 288u);
    // After the parse the stream stands at its end.
    SmfEvent event;
    EXPECT_EQ(SmfNextEvent(*file, event, 0xFFFFFFFF), SmfEndOfFile);
}

// With no tempo at tick 0, the map starts with a 500000 µs default entry. 960 ticks at 480 per
// quarter is two quarters of 0.5 s, so the change sits at 1000 ms.
TEST(MidiFileReader, FirstTempoAfterTickZeroGetsTheDefaultBeforeIt) {
    MidiImage image(480);
    image.track().tempo(960, 400000).end(0);
    auto file = OpenOk(image.bytes());
    ASSERT_EQ(file->tempoMap.size(), 2u);
    EXPECT_EQ(file->tempoMap[0].tick, 0u);
    EXPECT_EQ(file->tempoMap[0].ms, 0u);
    EXPECT_EQ(file->tempoMap[0].tempo, 500000u);
    EXPECT_EQ(file->tempoMap[1].tick, 960u);
    EXPECT_EQ(file->tempoMap[1].ms, 1000u);
    EXPECT_EQ(file->tempoMap[1].tempo, 400000u);
}

// At 1000000 µs per quarter and 480 per quarter, 240 ticks is 500 ms and tick 480 is 1000 ms. The
// next 480 ticks at 250000 µs add 250 ms, giving 1250 ms at tick 960.
TEST(MidiFileReader, TempoAtZeroGovernsUntilTheNext) {
    MidiImage image(480);
    image.track().tempo(0, 1000000).tempo(480, 250000).on(480, 0, 60, 1).end(0);
    auto file = OpenOk(image.bytes());
    ASSERT_EQ(file->tempoMap.size(), 2u);
    EXPECT_EQ(file->tempoMap[1].ms, 1000u);
    EXPECT_EQ(SmfTicksToMs(*file, 240), 500u);
    EXPECT_EQ(SmfTicksToMs(*file, 479), 997u);  // 479 x 1000000 / 480000 = 997.9, truncated
    EXPECT_EQ(SmfTicksToMs(*file, 960), 1250u);
    EXPECT_EQ(SmfMsToTicks(*file, 1250), 960u);
    EXPECT_EQ(SmfMsToTicks(*file, 500), 240u);
}

// A thousand tempo changes at odd divisions, tempos no division divides
// evenly: every time is the exact song time cut to whole milliseconds, however
// many changes come before it.
class MidiFileReaderManyTempos : public ::testing::TestWithParam<uint16_t> {};

// Besides milliseconds, the scaled-microsecond value of each note is compared, so rounding carried
// from earlier entries would show. ASSERT stops at the first mismatch instead of reporting
// thousands.
TEST_P(MidiFileReaderManyTempos, TicksGiveTheExactTimeCutToWholeMilliseconds) {
    const TempoSong song = ManyTempoSong(GetParam(), 1000);
    auto file = OpenOk(song.image.bytes());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->tempoMap.size(), song.changes.size());
    for (size_t i = 0; i < song.changes.size(); ++i) {
        ASSERT_EQ(file->tempoMap[i].tick, song.changes[i].tick);
        ASSERT_EQ(file->tempoMap[i].ms, song.Ms(song.changes[i].tick)) << "entry " << i;
    }
    for (const TimedEvent& note : song.notes) {
        ASSERT_EQ(SmfTicksToScaledUs(*file, note.tick), song.ScaledUs(note.tick)) << "tick " << note.tick;
        ASSERT_EQ(SmfTicksToMs(*file, note.tick), song.Ms(note.tick)) << "tick " << note.tick;
    }
    EXPECT_EQ(file->lengthTicks, song.endTick);
    EXPECT_EQ(SmfTicksToMs(*file, song.endTick), song.Ms(song.endTick));
}

// The step length / 499 + 1 gives about 500 samples from zero to 5000 ms past the song's end, on
// top of the times around each change.
TEST_P(MidiFileReaderManyTempos, MillisecondsGiveTheLastTickNotAfterThem) {
    const TempoSong song = ManyTempoSong(GetParam(), 1000);
    auto file = OpenOk(song.image.bytes());
    ASSERT_NE(file, nullptr);
    // The milliseconds in which each change falls and the one after, where a
    // change's cut time and its exact time pick different entries, and
    // steps through the whole song and past its end.
    std::vector<uint32_t> times;
    for (const auto& change : song.changes) {
        times.push_back(song.Ms(change.tick));
        times.push_back(song.Ms(change.tick) + 1);
    }
    const uint32_t length = song.Ms(song.endTick);
    for (uint32_t ms = 0; ms < length + 5000; ms += length / 499 + 1) times.push_back(ms);
    for (uint32_t ms : times) ASSERT_EQ(SmfMsToTicks(*file, ms), song.TickAt(ms)) << ms << " ms";
}

// 32767 is the largest division with the top bit clear; divisions with the top bit set are SMPTE,
// as the SMPTE cases show.
INSTANTIATE_TEST_SUITE_P(OddDivisions, MidiFileReaderManyTempos, ::testing::Values(7, 96, 479, 32767));

// A tempo of 0 is stored as 500000 µs, so 96 ticks is 500 ms and 1000 ms is 192 ticks, the same as
// with no tempo at all.
TEST(MidiFileReader, TempoZeroCountsAsTheDefault) {
    MidiImage image(96);
    image.track().tempo(0, 0).on(96, 0, 60, 1).end(0);
    auto file = OpenOk(image.bytes());
    EXPECT_EQ(file->tempoMap[0].tempo, 500000u);
    EXPECT_EQ(SmfTicksToMs(*file, 96), 500u);
    EXPECT_EQ(SmfMsToTicks(*file, 1000), 192u);
}

// The song is 192 ticks long, so 100000 ticks is cut to 192, which is 1000 ms. 100000 ms is 100 s
// at two quarters per second, times 96, which gives 19200 ticks.
TEST(MidiFileReader, WithoutTempoEventsConvertsAt120Bpm) {
    MidiImage image(96);
    image.track().on(0, 0, 60, 1).off(192, 0, 60).end(0);
    auto file = OpenOk(image.bytes());
    ASSERT_EQ(file->tempoMap.size(), 1u);
    EXPECT_EQ(SmfTicksToMs(*file, 96), 500u);
    EXPECT_EQ(SmfMsToTicks(*file, 1000), 192u);
    // Ticks are limited to the length, milliseconds are not.
    EXPECT_EQ(SmfTicksToMs(*file, 100000), 1000u);
    EXPECT_EQ(SmfMsToTicks(*file, 100000), 19200u);
}

// The SMPTE division as written in the header, with a tick and the millisecond time it must
// convert to and from.
struct SmpteCase {
    uint16_t division;
    uint32_t tick, ms;
};

// The high byte is the negative frame rate and the low byte the ticks per frame. 0xE728 is 25 × 40
// = 1000 ticks per second. 0xE350 is 29 frames, counted as 30, × 80 = 2400. 0xE264 is 30 × 100 =
// 3000. The track ends at 100000 so the length never cuts these ticks.
TEST(MidiFileReader, SmpteDivisionsConvertAtTheirFrameRates) {
    const SmpteCase cases[] = {{0xE728, 2500, 2500}, {0xE350, 2400, 1000}, {0xE264, 3000, 1000}};
    for (const SmpteCase& c : cases) {
        MidiImage image(c.division);
        image.track().end(100000);
        auto file = OpenOk(image.bytes());
        EXPECT_EQ(SmfTicksToMs(*file, c.tick), c.ms) << std::hex << c.division;
        EXPECT_EQ(SmfMsToTicks(*file, c.ms), c.tick) << std::hex << c.division;
    }
    EXPECT_EQ(SmfSmpteFramesPerSecond(0xE350), 30u);
    EXPECT_EQ(SmfSmpteFramesPerSecond(0xE728), 25u);
}

// Each delta is measured from the previous merged event, not within its own track: the channel 0
// note at tick 10 has delta 5 after the events at 5. At equal ticks, every event of an earlier
// track, its end included, comes before a later track's events. The six events are three notes and
// three ends.
TEST(MidiFileReader, MergesTracksByTickThenFileOrder) {
    MidiImage image(96);
    image.track().on(10, 0, 60, 1).end(0);
    image.track().on(10, 1, 61, 1).end(0);
    image.track().on(5, 2, 62, 1).end(0);
    auto file = OpenOk(image.bytes());
    SmfChaseState state;
    SmfChase(*file, 0, state);
    struct Seen { uint8_t status; uint32_t delta, tick; };
    std::vector<Seen> seen;
    SmfEvent event;
    while (SmfNextEvent(*file, event, 0xFFFFFFFF) == SmfSuccess) seen.push_back({event.status, event.delta, file->currentTick});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].status, 0x92);
    EXPECT_EQ(seen[0].delta, 5u);
    EXPECT_EQ(seen[1].status, 0xFF);  // the third track's end, also at tick 5
    EXPECT_EQ(seen[2].status, 0x90);
    EXPECT_EQ(seen[2].delta, 5u);
    EXPECT_EQ(seen[3].status, 0xFF);  // the first track's end at 10 comes before the second track's note
    EXPECT_EQ(seen[4].status, 0x91);
    EXPECT_EQ(seen[4].delta, 0u);
    EXPECT_EQ(seen[4].tick, 10u);
}

// 65535 is the most tracks the 16-bit header count holds. Track t has its note at 65535 - t, so
// the first track sets the length and the last track's note is at tick 1. Chasing to 3 stops
// there, and the next event is at tick 3. The five-second limit catches a slow merge.
TEST(MidiFileReader, AllTracksOfTheLargestCountMergeQuickly) {
    // 65535 tracks of one note each, every track one tick later than the
    // one before, given in reverse order: a merge that looked at every
    // track for every event would take billions of steps here.
    MidiImage image(96);
    for (uint32_t t = 0; t < 65535; ++t) image.track().on(65535 - t, 0, 60, 1).end(0);
    const std::vector<uint8_t> bytes = image.bytes();
    const auto started = std::chrono::steady_clock::now();
    auto file = OpenOk(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->lengthTicks, 65535u);
    SmfChaseState state;
    EXPECT_EQ(SmfChase(*file, 3, state), SmfMaxPosition);
    SmfEvent event;
    ASSERT_EQ(SmfNextEvent(*file, event, 0xFFFFFFFF), SmfSuccess);
    EXPECT_EQ(file->currentTick, 3u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Open fails because it reads every event of every track, so the unfinished delta after the second
// track's note is found before any event is read.
TEST(MidiFileReader, BadDeltaInALaterTrackFailsTheNextEvent) {
    MidiImage image(96);
    image.track().on(0, 0, 60, 1).on(10, 0, 61, 1).end(0);
    image.track().on(5, 1, 60, 1).raw({0x81, 0x81});  // the next delta runs out
    std::unique_ptr<SmfFile> file;
    const std::vector<uint8_t> bytes = image.bytes();
    EXPECT_EQ(SmfOpen(bytes.data(), uint32_t(bytes.size()), file), SmfInvalidFile);
}

// 0xBC and 0xFF are masked to 0x3C and 0x7F. The next event has no status byte and reuses 0x90
// with delta 0x10. The program change takes one data byte, 0x85 masked to 5, before the
// end-of-track meta.
TEST(MidiFileReader, RunningStatusIsFollowedAndDataBytesAreMasked) {
    auto file = OpenOk(OneTrack(96, {0x00, 0x90, 0xBC, 0xFF, 0x10, 0x3E, 0x20, 0x00, 0xC3, 0x85, 0x00, 0xFF, 0x2F, 0x00}));
    SmfChaseState state;
    SmfChase(*file, 0, state);
    SmfEvent event;
    ASSERT_EQ(SmfNextEvent(*file, event, 1000), SmfSuccess);
    EXPECT_EQ(event.status, 0x90);
    EXPECT_EQ(event.data1, 0x3C);
    EXPECT_EQ(event.data2, 0x7F);
    ASSERT_EQ(SmfNextEvent(*file, event, 1000), SmfSuccess);
    EXPECT_EQ(event.status, 0x90);
    EXPECT_EQ(event.delta, 0x10u);
    EXPECT_EQ(event.data1, 0x3E);
    EXPECT_EQ(event.data2, 0x20);
    ASSERT_EQ(SmfNextEvent(*file, event, 1000), SmfSuccess);
    EXPECT_EQ(event.status, 0xC3);
    EXPECT_EQ(event.data1, 0x05);
    ASSERT_EQ(SmfNextEvent(*file, event, 1000), SmfSuccess);
    EXPECT_EQ(event.status, 0xFF);
    EXPECT_EQ(event.data1, 0x2F);
    EXPECT_EQ(SmfNextEvent(*file, event, 1000), SmfEndOfFile);
}

// The limit is exclusive. With a limit of 50 the event at tick 50 is left in place and currentTick
// stays 0; a limit of 51 takes it.
TEST(MidiFileReader, MaximumTickStopsWithoutTaking) {
    MidiImage image(96);
    image.track().on(50, 0, 60, 1).end(0);
    auto file = OpenOk(image.bytes());
    SmfChaseState state;
    SmfChase(*file, 0, state);
    SmfEvent event;
    EXPECT_EQ(SmfNextEvent(*file, event, 50), SmfMaxPosition);
    EXPECT_EQ(file->currentTick, 0u);
    EXPECT_EQ(SmfNextEvent(*file, event, 51), SmfSuccess);
    EXPECT_EQ(event.status, 0x90);
    EXPECT_EQ(file->currentTick, 50u);
}

// A chase to tick 0 takes no event, so every byte of the state stays 0xFF, meaning unset. A file
// with no tracks has no event to stop at and gives SmfEndOfFile.
TEST(MidiFileReader, ChaseToZeroFindsNothing) {
    auto file = OpenOk(SmallSong());
    SmfChaseState state;
    EXPECT_EQ(SmfChase(*file, 0, state), SmfMaxPosition);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    for (size_t i = 0; i < sizeof state; ++i) ASSERT_EQ(bytes[i], 0xFF) << i;

    auto empty = OpenOk(MidiImage(96).bytes());
    EXPECT_EQ(SmfChase(*empty, 0, state), SmfEndOfFile);
}

// The deltas place the first tempo, program and controller at tick 0, and the second controller,
// channel 9's program and the second tempo at 10. The controller 80 and program 8 fall at 20.
// Entries never set, like program 0 and controller 8, stay 0xFF.
TEST(MidiFileReader, ChaseKeepsTheLastValuesStrictlyBeforeTheTick) {
    MidiImage image(96);
    image.track()
        .tempo(0, 600000)
        .program(0, 3, 7)
        .controller(0, 3, 7, 100)
        .controller(10, 3, 7, 90)
        .program(0, 9, 1)
        .tempo(0, 700000)
        .controller(10, 3, 7, 80)  // at tick 20: not before 20
        .program(0, 3, 8)
        .end(0);
    auto file = OpenOk(image.bytes());
    SmfChaseState state;
    EXPECT_EQ(SmfChase(*file, 20, state), SmfMaxPosition);
    EXPECT_EQ(state.program[3], 7);
    EXPECT_EQ(state.program[9], 1);
    EXPECT_EQ(state.program[0], 0xFF);
    EXPECT_EQ(state.controller[3][7], 90);
    EXPECT_EQ(state.controller[3][8], 0xFF);
    const uint8_t tempo[3] = {0x0A, 0xAE, 0x60};  // 700000
    EXPECT_EQ(std::memcmp(state.tempo, tempo, 3), 0);
    // The stream stands before the first event at 20, after the last one taken.
    EXPECT_EQ(file->currentTick, 10u);
    SmfEvent event;
    ASSERT_EQ(SmfNextEvent(*file, event, 0xFFFFFFFF), SmfSuccess);
    EXPECT_EQ(event.status, 0xB3);
    EXPECT_EQ(event.data2, 80);
}

// An F0 message counts its leading F0 byte, while F7 data is counted as it stands. So 10 bytes of
// F0 data need 11 and lose to 12 bytes of F7, 12 bytes of F0 need 13, and no SysEx leaves the
// buffer empty.
TEST(MidiFileReader, SysexBufferFitsTheLargestMessageAsSent) {
    struct Case { uint32_t f0, f7; size_t expected; };
    const Case cases[] = {{10, 12, 12}, {12, 12, 13}, {0, 0, 0}};
    for (const Case& c : cases) {
        MidiImage image(96);
        auto& track = image.track();
        if (c.f0) track.sysex(0, 0xF0, std::vector<uint8_t>(c.f0, 0x11));
        if (c.f7) track.sysex(0, 0xF7, std::vector<uint8_t>(c.f7, 0x22));
        track.end(0);
        auto file = OpenOk(image.bytes());
        EXPECT_EQ(file->sysex.size(), c.expected) << c.f0 << " " << c.f7;
    }
}

// The SysEx length of 3 leaves out the F0 status. For a meta event, data1 holds the meta type and
// data points at the text bytes in the file's image.
TEST(MidiFileReader, SysexAndMetaEventsPointIntoTheImage) {
    MidiImage image(96);
    image.track().sysex(0, 0xF0, {1, 2, 3}).meta(0, 0x01, {'h', 'i'}).end(0);
    auto file = OpenOk(image.bytes());
    SmfChaseState state;
    SmfChase(*file, 0, state);
    SmfEvent event;
    ASSERT_EQ(SmfNextEvent(*file, event, 1), SmfSuccess);
    EXPECT_EQ(event.status, 0xF0);
    ASSERT_EQ(event.length, 3u);
    EXPECT_EQ(event.data[2], 3);
    ASSERT_EQ(SmfNextEvent(*file, event, 1), SmfSuccess);
    EXPECT_EQ(event.status, 0xFF);
    EXPECT_EQ(event.data1, 0x01);
    ASSERT_EQ(event.length, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(event.data), 2), "hi");
}

struct VarLenCase {
    std::vector<uint8_t> bytes;
    uint32_t used, value;
};

// The return is the byte count used, and 0 means failure. Leading 0x80 groups add nothing and are
// not limited. 0x90 80 80 80 00 is 0x10 shifted left by 28, which is 2^32 and does not fit.
TEST(MidiFileReader, ReadVarLenAcceptsOnlyCompleteValuesOfThirtyTwoBits) {
    const VarLenCase cases[] = {
        {{0x00}, 1, 0},
        {{0x7F}, 1, 127},
        {{0x81, 0x00}, 2, 128},
        {{0xFF, 0x7F}, 2, 16383},
        {{0x81, 0x80, 0x00}, 3, 16384},
        {{0x81, 0x80, 0x80, 0x00}, 4, 2097152},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0xFFFFFFFF},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 7, 1},  // leading zero groups have no limit
        {{0x90, 0x80, 0x80, 0x80, 0x00}, 0, 0},              // 2^32: beyond 32 bits
        {{0x81, 0x81}, 0, 0},                                // does not end
        {{}, 0, 0},
    };
    for (const VarLenCase& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(SmfReadVarLen(c.bytes.data(), uint32_t(c.bytes.size()), value), c.used);
        if (c.used) {
            EXPECT_EQ(value, c.value);
        }
    }
    const uint8_t stopsShort[] = {0x81, 0x00};
    uint32_t value = 0;
    // The size argument limits the read even when the buffer holds the terminating byte, so
    // stopping after 0x81 fails.
    EXPECT_EQ(SmfReadVarLen(stopsShort, 1, value), 0u);
}

// Codes 0 to 8 each have a text. Any other code, such as -1, gets the same general text as code 8.
TEST(MidiFileReader, EachCodeHasItsTextAndOthersTheGeneralOne) {
    const std::pair<int, const char*> cases[] = {
        {0, "Success."},
        {1, "Invalid MIDI file."},
        {2, "Out of memory."},
        {3, "Attempt to open MIDI file failed."},
        {4, "Attempt to save MIDI file failed."},
        {5, "Invalid MIDI file track."},
        {6, "End of file reached."},
        {7, "Maximum position reached."},
        {8, "MIDI file error."},
        {-1, "MIDI file error."},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(SmfErrorText(code), text);
}

}  // namespace
