/*
 * Tests hmid, which builds a standard MIDI file image in an hmb. The image is a 14-byte header,
 * then a conductor track with an optional comment, time signature, key signature and tempo, then
 * one chunk per note track. Each note track holds the events written through delta,
 * program_change, note_on and note_off. The image is built on first request or by build_image, and
 * stays unchanged until rebuilt, whatever changes meanwhile. Tests compare whole images byte for
 * byte, trace channel resolution per track, check that refused events throw "Bad MIDI event"
 * without writing, and cover save and read; read loads any file unparsed as the image.
 */
#include "engine/hmid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// image() builds the image when it is not yet built, as built() turning true in the first test
// shows.
bytes image_bytes(hmid& m)
{
    hmb& image = m.image();
    return bytes(image.buf(), image.buf() + image.size());
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes all;
    for (const bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Length 6, format 1, two chunks (the conductor plus one note track), and a division of 0x78 = 120
// ticks per quarter note.
const bytes header_two_chunks = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 0x78};
// Time signature FF 58 with a zero delta: 4 over 2^2, 24 clocks per click, 8 thirty-seconds per
// quarter.
const bytes metre_4_4 = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
// Key signature FF 59: no sharps or flats, major.
const bytes c_major = {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00};
// Tempo FF 51: 0x07A120 = 500000 microseconds per quarter note.
const bytes tempo_500000 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
const bytes end_of_track = {0x00, 0xFF, 0x2F, 0x00};
// A track chunk of 4 data bytes holding only the end-of-track event, which is what a note track
// with no events gives.
const bytes empty_track = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};

// Writes the length as one byte, so it fits only texts under 128 bytes; longer texts get a
// multi-byte length, as the 200-character test shows.
bytes comment_event(const std::string& text)
{
    bytes e;
    e.reserve(4 + text.size());
    e.assign({0x00, 0xFF, 0x02, static_cast<uint8_t>(text.size())});
    e.insert(e.end(), text.begin(), text.end());
    return e;
}

// The conductor part of an image: what follows the header and the conductor's
// chunk header, up to the end-of-track event.
bytes conductor_events(const bytes& image)
{
    // Bytes 18 to 21 are the conductor chunk's big-endian length, after the 14-byte header and the
    // 4-byte MTrk tag; the last 4 bytes of that data, the end-of-track event, are left out.
    const uint32_t length = (uint32_t{image[18]} << 24) | (uint32_t{image[19]} << 16) |
                            (uint32_t{image[20]} << 8) | image[21];
    return bytes(image.begin() + 22, image.begin() + 22 + length - 4);
}

TEST(HmidVlq, WritesTheStandardGroupsAndClampsOutsideFourBytes)
{
    // Seven bits per byte, most significant first, with the high bit set on every byte but the
    // last: 128 is 1 then 0, written 0x81 0x00. Values from 0x10000000 up, which would need a
    // fifth byte, clamp to the four-byte maximum, and negatives write a single zero.
    const struct {
        int64_t value;
        bytes expected;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0xFF, 0xFF, 0xFF, 0x7F}},
        {int64_t{1} << 40, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x00}},
    };
    for (const auto& c : cases) {
        // 0xEE fills the bytes the encoder should not reach, so the loop below catches any write
        // past the returned length.
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int n = hmid_vlq(c.value, out);
        EXPECT_EQ(bytes(out, out + n), c.expected) << c.value;
        for (int i = n; i < 4; ++i)
            EXPECT_EQ(out[i], 0xEE) << "wrote past its length for " << c.value;
    }
}

TEST(Hmid, DefaultObjectGivesTheFiftyNineByteFile)
{
    hmid m;
    EXPECT_FALSE(m.built());
    // 59 bytes: the 14-byte header, the 8-byte conductor chunk header, 25 bytes of events (8 + 6 +
    // 7 + 4, hence length 0x19) and the 12-byte empty track.
    const bytes expected = concat({header_two_chunks,
                                   {'M', 'T', 'r', 'k', 0, 0, 0, 0x19},
                                   metre_4_4, c_major, tempo_500000, end_of_track,
                                   empty_track});
    const bytes image = image_bytes(m);
    EXPECT_EQ(image.size(), 59u);
    EXPECT_EQ(image, expected);
    EXPECT_TRUE(m.built());
}

TEST(Hmid, CommentAndNoNoteTracksGiveTheSeventyByteFile)
{
    hmid m;
    m.note_tracks = 0;
    m.set_comment("Created by KUVO 2.7");
    // With note_tracks 0 the header counts one chunk and no note track follows; the 19-character
    // comment adds a 23-byte event, making the conductor 48 = 0x30 bytes and the file 14 + 8 + 48
    // = 70.
    const bytes expected = concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0x78},
                                   {'M', 'T', 'r', 'k', 0, 0, 0, 0x30},
                                   comment_event("Created by KUVO 2.7"),
                                   metre_4_4, c_major, tempo_500000, end_of_track});
    const bytes image = image_bytes(m);
    EXPECT_EQ(image.size(), 70u);
    EXPECT_EQ(image, expected);
}

TEST(Hmid, OneLongNoteGivesTheNinetyFourByteFile)
{
    hmid m;
    m.set_comment("Created by KUVO 2.7");
    m.delta(1, 0);
    m.program_change(1, hmid_own_channel, 0);
    m.delta(1, 0);
    m.note_on(1, hmid_own_channel, 69, 127);
    m.delta(1, 240);
    m.note_off(1, hmid_own_channel, 69);
    // 16 data bytes: a zero delta, program change C0 00 on channel 1, a zero delta, note on 90 45
    // 7F for note 69, a delta of 240 written as 81 70, note off 80 45 00, and end of track.
    const bytes track = {'M', 'T', 'r', 'k', 0, 0, 0, 16,
                         0x00, 0xC0, 0x00, 0x00, 0x90, 0x45, 0x7F, 0x81, 0x70, 0x80, 0x45, 0x00,
                         0x00, 0xFF, 0x2F, 0x00};
    const bytes expected = concat({header_two_chunks,
                                   {'M', 'T', 'r', 'k', 0, 0, 0, 0x30},
                                   comment_event("Created by KUVO 2.7"),
                                   metre_4_4, c_major, tempo_500000, end_of_track, track});
    const bytes image = image_bytes(m);
    EXPECT_EQ(image.size(), 94u);
    EXPECT_EQ(image, expected);
}

TEST(Hmid, ConductorCarriesMetreKeyAndTempo)
{
    hmid m;
    m.numerator = 3;
    m.denominator = 8;
    m.key = -3;
    m.minor = 1;
    // 60000000 / 30 = 2000000 microseconds per quarter, written 1E 84 80; key -3 goes out as the
    // two's complement byte FD, minor as 01, and denominator 8 as 3.
    m.tempo = 60000000 / 30;
    const bytes expected = {0x00, 0xFF, 0x58, 0x04, 0x03, 0x03, 0x18, 0x08,
                            0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01,
                            0x00, 0xFF, 0x51, 0x03, 0x1E, 0x84, 0x80};
    EXPECT_EQ(conductor_events(image_bytes(m)), expected);
}

TEST(Hmid, DenominatorIsWrittenAsItsBaseTwoLogarithm)
{
    const struct {
        int32_t denominator;
        uint8_t dd;
    } cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {0, 0}};
    for (const auto& c : cases) {
        hmid m;
        m.denominator = c.denominator;
        EXPECT_EQ(conductor_events(image_bytes(m))[5], c.dd) << c.denominator;
    }
}

TEST(Hmid, LongCommentLengthIsAVariableLengthQuantity)
{
    const std::string text(200, 'x');
    hmid m;
    m.set_comment(text.c_str());
    // 200 = 1 * 128 + 72, so the length is written 0x81 0x48.
    bytes expected = {0x00, 0xFF, 0x02, 0x81, 0x48};
    expected.insert(expected.end(), text.begin(), text.end());
    const bytes events = conductor_events(image_bytes(m));
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(bytes(events.begin(), events.begin() + expected.size()), expected);
}

TEST(Hmid, SetCommentCopiesAndNullClears)
{
    hmid m;
    char text[] = "abc";
    m.set_comment(text);
    // Overwriting the caller's array leaves the stored text unchanged, so set_comment keeps its
    // own copy.
    std::strcpy(text, "xyz");
    EXPECT_STREQ(m.comment(), "abc");
    m.set_comment(nullptr);
    EXPECT_EQ(m.comment(), nullptr);
}

// The track written to, the channel argument, and the expected note-on and program-change status
// bytes, whose low nibble is the resolved channel minus one.
struct channel_case {
    int track;
    int channel;
    uint8_t note_on_status;
    uint8_t program_status;
};

class HmidChannel : public testing::TestWithParam<channel_case> {};

TEST_P(HmidChannel, StatusBytesCarryTheResolvedChannel)
{
    const channel_case c = GetParam();
    hmid m;
    // Raising note_tracks to the track under test makes its chunk the last one in the image.
    m.note_tracks = c.track;
    m.program_change(c.track, c.channel, 5);
    m.note_on(c.track, c.channel, 60, 100);
    m.note_off(c.track, c.channel, 60);
    const bytes image = image_bytes(m);
    const bytes expected = {c.program_status, 5, c.note_on_status, 60, 100,
                            static_cast<uint8_t>(c.note_on_status - 0x10), 60, 0};
    // The 8 bytes before the end-of-track event: a 2-byte program change, a 3-byte note on and a
    // 3-byte note off. No delta was written, so none lies between them, and note off is the
    // note-on status minus 0x10 with velocity 0.
    const bytes tail(image.end() - 4 - 8, image.end() - 4);
    EXPECT_EQ(tail, expected);
}

// Channel 255 resolves through the track, so track 10 gives channel 11 and status 0x9A; an
// explicit channel such as 5 on track 2 is used as given, giving status 0x94.
INSTANTIATE_TEST_SUITE_P(Tracks, HmidChannel,
                         testing::Values(channel_case{1, 255, 0x90, 0xC0},
                                         channel_case{3, 255, 0x92, 0xC2},
                                         channel_case{9, 255, 0x98, 0xC8},
                                         // Track 10 keeps off the percussion channel.
                                         channel_case{10, 255, 0x9A, 0xCA},
                                         channel_case{11, 255, 0x9A, 0xCA},
                                         channel_case{16, 255, 0x9F, 0xCF},
                                         channel_case{2, 5, 0x94, 0xC4},
                                         channel_case{17, 16, 0x9F, 0xCF},
                                         // An explicit channel 10 is the caller's choice.
                                         channel_case{4, 10, 0x99, 0xC9}),
                         [](const testing::TestParamInfo<channel_case>& info) {
                             return "track" + std::to_string(info.param.track) + "channel" +
                                    std::to_string(info.param.channel);
                         });

TEST(Hmid, TracksTakeTheirChannelsButTenAvoidsThePercussion)
{
    // Tracks 1 to 9 and 11 to 16 map to their own numbers, while 10 moves to 11 and so shares
    // channel 11 with track 11; tracks outside 1 to 16 get 0, a channel no event accepts.
    EXPECT_EQ(hmid_track_channel(1), 1);
    EXPECT_EQ(hmid_track_channel(9), 9);
    EXPECT_EQ(hmid_track_channel(10), 11);
    EXPECT_EQ(hmid_track_channel(11), 11);
    EXPECT_EQ(hmid_track_channel(16), 16);
    EXPECT_EQ(hmid_track_channel(17), 0);
    EXPECT_EQ(hmid_track_channel(0), 0);
}

TEST(Hmid, EventsThatCannotBeWrittenAreRefusedAndLeaveTheTrack)
{
    hmid m;
    // True only when f throws a const char* equal to "Bad MIDI event"; any other text, or no
    // throw, gives false.
    const auto throws_bad_event = [](auto&& f) {
        try {
            f();
        } catch (const char* text) {
            return std::string(text) == "Bad MIDI event";
        }
        return false;
    };
    // Valid ranges are tracks 1 to 17, channels 1 to 16, and notes, velocities and programs 0 to
    // 127; track 17 fails with its own channel because hmid_track_channel(17) is 0.
    EXPECT_TRUE(throws_bad_event([&] { m.delta(0, 1); }));
    EXPECT_TRUE(throws_bad_event([&] { m.delta(18, 1); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(0, 1, 60, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(18, 1, 60, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(1, 1, 128, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(1, 1, -1, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(1, 1, 60, 128); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(1, 0, 60, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(1, 17, 60, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_on(17, 255, 60, 100); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_off(1, 1, 200); }));
    EXPECT_TRUE(throws_bad_event([&] { m.note_off(17, 255, 60); }));
    EXPECT_TRUE(throws_bad_event([&] { m.program_change(1, 1, 128); }));
    EXPECT_TRUE(throws_bad_event([&] { m.program_change(17, 255, 0); }));
    // 18 note tracks exceed hmid_max_tracks, so building is refused.
    m.note_tracks = 18;
    EXPECT_TRUE(throws_bad_event([&] { m.build_image(); }));
    m.note_tracks = 1;
    // 59 bytes is the default file, which shows none of the refused calls left bytes in track 1.
    EXPECT_EQ(image_bytes(m).size(), 59u) << "a refused event wrote bytes";
}

TEST(Hmid, DeltasAreWrittenAsVariableLengthQuantities)
{
    hmid m;
    // 16384 = 2^14 needs three groups, 81 80 00, while the zero delta is the single byte 00.
    m.delta(1, 16384);
    m.delta(1, 0);
    const bytes image = image_bytes(m);
    const bytes tail(image.end() - 8, image.end());
    EXPECT_EQ(tail, (bytes{0x81, 0x80, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(Hmid, AllSeventeenTracksAreWritten)
{
    hmid m;
    m.note_tracks = hmid_max_tracks;
    for (int t = 1; t <= hmid_max_tracks; ++t)
        m.delta(t, t);
    const bytes image = image_bytes(m);
    // Byte 11 is the low byte of the chunk count: 18 is the conductor plus 17 note tracks.
    EXPECT_EQ(image[11], 18);
    // Header, conductor chunk, then 17 chunks of 5 bytes of data each.
    ASSERT_EQ(image.size(), 14u + 33u + 17u * 13u);
    for (int t = 1; t <= hmid_max_tracks; ++t) {
        // Each note track chunk is an 8-byte header, the delta byte t and the 4-byte end-of-track
        // event; t below 128 fits in one byte.
        const size_t at = 14 + 33 + (t - 1) * 13;
        EXPECT_EQ(bytes(image.begin() + at, image.begin() + at + 9),
                  (bytes{'M', 'T', 'r', 'k', 0, 0, 0, 5, static_cast<uint8_t>(t)}));
    }
}

TEST(Hmid, BuiltImageStaysUntilRebuilt)
{
    hmid m;
    const bytes first = image_bytes(m);
    // Neither a field change nor a new event reaches an image that is already built.
    m.tempo = 1000000;
    m.delta(1, 5);
    EXPECT_EQ(image_bytes(m), first);
    m.build_image();
    EXPECT_NE(image_bytes(m), first);
}

TEST(HmidFile, SaveBuildsFirstAndWritesTheImageByteForByte)
{
    testsig::TempDir dir;
    hmid m;
    m.set_comment("Created by KUVO 2.7");
    m.note_tracks = 0;
    // save builds the image when needed and remembers the path, which file_name() then returns.
    ASSERT_EQ(m.save(dir.file("a.mid").c_str()), 0);
    EXPECT_TRUE(m.built());
    const bytes written = testsig::read_bytes(dir.file("a.mid"));
    EXPECT_EQ(written.size(), 70u);
    EXPECT_EQ(written, image_bytes(m));
    EXPECT_STREQ(m.file_name(), dir.file("a.mid").c_str());
    // A second save, to the remembered name, writes the same bytes.
    ASSERT_EQ(m.save(nullptr), 0);
    EXPECT_EQ(testsig::read_bytes(dir.file("a.mid")), written);
}

TEST(HmidFile, WithoutAnyNameReadAndSaveFail)
{
    hmid m;
    // With no name given and none remembered, both calls return 1.
    EXPECT_EQ(m.read(nullptr), 1);
    EXPECT_EQ(m.save(nullptr), 1);
}

TEST(HmidFile, AFolderIsNoImage)
{
    testsig::TempDir dir;
    hmid m;
    m.build_image();
    // Reading a directory returns 1 and keeps the built 59-byte image.
    EXPECT_EQ(m.read(dir.path().c_str()), 1);
    EXPECT_TRUE(m.built());
    EXPECT_EQ(m.image().size(), 59);
}

TEST(HmidFile, SaveThatCannotCreateOrCompleteFails)
{
    testsig::TempDir dir;
    hmid m;
    EXPECT_EQ(m.save(dir.file("no/such/dir/a.mid").c_str()), 1);
    // The device accepts the open and the buffered write; the bytes never
    // reach it, which only the flush reports.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        EXPECT_NE(m.save("/dev/full"), 0);
    }
}

TEST(HmidFile, ReadTakesAnyFileUnparsed)
{
    testsig::TempDir dir;
    const struct {
        const char* name;
        bytes content;
    } cases[] = {
        {"garbage.mid", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', 0xFF, 0x00}},
        {"empty.mid", {}},
        {"truncated.mid", {'M', 'T', 'h', 'd', 0, 0}},
    };
    // Each content becomes the image unchanged, even when empty, truncated or not MIDI at all, and
    // the path is remembered.
    for (const auto& c : cases) {
        testsig::write_bytes(dir.file(c.name), c.content);
        hmid m;
        EXPECT_EQ(m.read(dir.file(c.name).c_str()), 0) << c.name;
        EXPECT_TRUE(m.built()) << c.name;
        EXPECT_EQ(image_bytes(m), c.content) << c.name;
        EXPECT_STREQ(m.file_name(), dir.file(c.name).c_str());
    }
}

TEST(HmidFile, ReadOfAMissingFileLeavesTheImage)
{
    testsig::TempDir dir;
    hmid m;
    const bytes built = image_bytes(m);
    // The failing read returns 1 and leaves both the built image and built() as they were.
    EXPECT_EQ(m.read(dir.file("missing.mid").c_str()), 1);
    EXPECT_TRUE(m.built());
    EXPECT_EQ(image_bytes(m), built);
}

TEST(HmidFile, ReadThenSaveCopiesTheFile)
{
    testsig::TempDir dir;
    bytes content(10000);
    // 10000 bytes of (i * 7) mod 256 span several 4096-byte pages, and the copy must reproduce
    // every one byte for byte.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    testsig::write_bytes(dir.file("in.mid"), content);
    hmid m;
    ASSERT_EQ(m.read(dir.file("in.mid").c_str()), 0);
    ASSERT_EQ(m.save(dir.file("out.mid").c_str()), 0);
    EXPECT_EQ(testsig::read_bytes(dir.file("out.mid")), content);
}

}  // namespace
