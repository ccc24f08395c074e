// GS pitch data: frames, the highest level, and the GS file byte for byte,
// with hostile files that must be refused.
#include "engine/hfguess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/document_file.h"
#include "support/temp_dir.h"
#include "document_bytes.h"

namespace {

using namespace doctest_bytes;
using testsig::TempDir;

// The header text is 41 bytes, so the version text "2.20" fills bytes 41 to 44, the frame count
// sits at byte 45 and the step at byte 49. The byte edits and broken-file offsets below rely on
// this length.
const std::string gs_header = "Kestrelvandomires System GS file version ";

// A GS document of n frames at step 440 whose levels name their place.
void fill_levels(hfguess& gs, int32_t n) {
    gs.step = 440;
    // Filling mode sets each frame's start to i × step and its length to step. The loop then
    // writes i·100 − b·37 into each band, and since b stays below 84 no two levels in the document
    // are equal.
    gs.alloc_frames(n, true);
    for (int32_t i = 0; i < n; ++i)
        for (int b = 0; b < semitone_bands; ++b) gs.frame(i).level[b] = static_cast<int16_t>(i * 100 - b * 37);
}

// Builds the expected file: header and version text, count, step and the analysis block, then for
// each frame its start, length, a zero word and its levels. The header, version, count and step
// take 53 bytes and an empty image is 117, which leaves 64 bytes for the block. Each frame record
// is 12 + 84 × 2 = 180 bytes.
Bytes gs_image(int32_t count, int32_t step, const std::vector<hguess>& frames, int32_t level = 0,
               int32_t method = 0) {
    Bytes out;
    put_text(out, gs_header);
    put_text(out, "2.20");
    put_i32(out, count);
    put_i32(out, step);
    put_block(out, level, method, 0.0f, 0.0f);
    for (const hguess& f : frames) {
        put_i32(out, f.start);
        put_i32(out, f.length);
        // The file has a zero word here that the frame in memory lacks, which is why a frame is
        // 176 bytes in the buffer and 180 bytes on disk.
        put_i32(out, 0);
        for (int16_t l : f.level) put_i16(out, l);
    }
    return out;
}

TEST(HfguessTest, AllocFramesFillsTheFramesOrOnlyReservesThem) {
    hfguess gs;
    gs.step = 440;
    gs.alloc_frames(3, true);
    EXPECT_EQ(3, gs.count);
    ASSERT_TRUE(gs.frames);
    EXPECT_EQ(3, gs.frames->count());
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(i * 440, gs.frame(i).start);
        EXPECT_EQ(440, gs.frame(i).length);
        for (int16_t l : gs.frame(i).level) EXPECT_EQ(0, l);
    }
    // Reserve-only mode sets count to 5 but leaves the buffer empty, with room for 5 × 176 = 880
    // bytes.
    gs.alloc_frames(5, false);
    EXPECT_EQ(5, gs.count);
    EXPECT_EQ(0, gs.frames->size());
    EXPECT_EQ(5 * 176, gs.frames->capacity());
}

TEST(HfguessTest, MaxLevelOfAllFramesIsStoredInTheBlock) {
    hfguess gs;
    // With no frames the maximum falls back to −32000, and that floor is both returned and written
    // into the block.
    EXPECT_EQ(-32000, gs.max_level());
    EXPECT_EQ(-32000, gs.block.highest_level);
    fill_levels(gs, 4);
    gs.frame(2).level[60] = 1234;
    EXPECT_EQ(1234, gs.max_level());
    EXPECT_EQ(1234, gs.block.highest_level);
    // After filling, the buffer position rests past the last frame, at 4 × 176 = 704 bytes.
    EXPECT_EQ(4 * 176, gs.frames->pos());
}

TEST(HfguessTest, EmptyDocumentWritesTheGoldenBytes) {
    TempDir dir;
    hfguess gs;
    gs.step = 440;
    gs.block.pitch_method = 1;
    gs.block.highest_level = -32000;
    ASSERT_EQ(0, gs.save(dir.file("empty.gs").c_str()));
    const Bytes bytes = testsig::read_bytes(dir.file("empty.gs"));
    // 41 + 4 + 4 + 4 + 64 = 117 bytes is the size of a file with no frames.
    EXPECT_EQ(117u, bytes.size());
    EXPECT_EQ(gs_image(0, 440, {}, -32000, 1), bytes);

    hfguess back;
    ASSERT_EQ(0, back.load(dir.file("empty.gs").c_str()));
    EXPECT_EQ(0, back.count);
    // Loading zero frames still leaves an allocated, empty frame buffer.
    ASSERT_TRUE(back.frames);
    EXPECT_EQ(0, back.frames->size());
}

TEST(HfguessTest, SmallDocumentWritesTheGoldenBytes) {
    TempDir dir;
    hfguess gs;
    fill_levels(gs, 2);
    gs.block.pitch_method = 2;
    gs.block.highest_level = 100;
    ASSERT_EQ(0, gs.save(dir.file("small.gs").c_str()));
    const Bytes bytes = testsig::read_bytes(dir.file("small.gs"));
    EXPECT_EQ(117u + 2 * 180, bytes.size());
    EXPECT_EQ(gs_image(2, 440, {gs.frame(0), gs.frame(1)}, 100, 2), bytes);
}

TEST(HfguessTest, SaveAndLoadKeepEveryField) {
    TempDir dir;
    // The counts lie on both sides of 50 and well past it. Start and length are edited below, so a
    // loader that rebuilt them from the step would fail the memcmp.
    for (int32_t n : {1, 49, 50, 51, 120}) {
        SCOPED_TRACE(n);
        hfguess gs;
        fill_levels(gs, n);
        gs.frame(n - 1).start = -7;  // not derived from the step on reading
        gs.frame(0).length = 12345;
        gs.block.pitch_method = 3;
        gs.block.highest_energy = 1.5f;
        // The last reserved byte of the block must survive too, because the whole block is
        // compared byte for byte.
        gs.block.reserved[47] = 9;
        const std::string file = dir.file("round.gs");
        ASSERT_EQ(0, gs.save(file.c_str()));
        EXPECT_EQ(117u + 180u * n, testsig::read_bytes(file).size());

        hfguess back;
        ASSERT_EQ(0, back.load(file.c_str()));
        EXPECT_EQ(n, back.count);
        EXPECT_EQ(440, back.step);
        EXPECT_EQ(0, std::memcmp(&gs.block, &back.block, sizeof gs.block));
        ASSERT_EQ(n, back.frames->count());
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(0, std::memcmp(&gs.frame(i), &back.frame(i), sizeof(hguess)));
    }
}

TEST(HfguessTest, VersionDecidesAndTheHeaderTextDoesNot) {
    TempDir dir;
    Bytes image = gs_image(0, 440, {});
    // Every header byte is replaced by x, y or z and the load still succeeds, so only the four
    // version characters after the header decide.
    for (size_t k = 0; k < 41; ++k) image[k] = static_cast<uint8_t>('x' + k % 3);
    testsig::write_bytes(dir.file("any.gs"), image);
    hfguess gs;
    EXPECT_EQ(0, gs.load(dir.file("any.gs").c_str()));

    // Byte 44 is the last version character, and changing it to "2.21" makes the load return code
    // 2.
    image[44] = '1';  // "2.21"
    testsig::write_bytes(dir.file("v221.gs"), image);
    EXPECT_EQ(2, gs.load(dir.file("v221.gs").c_str()));
}

TEST(HfguessTest, MissingOrUncreatableFileGivesCodeOne) {
    TempDir dir;
    hfguess gs;
    // Code 1 covers both a file that cannot be opened for reading and one that cannot be created
    // for writing.
    EXPECT_EQ(1, gs.load(dir.file("absent.gs").c_str()));
    EXPECT_EQ(1, gs.save(dir.file("no/such/dir.gs").c_str()));
}

TEST(HfguessTest, SavingToAFullDeviceFails) {
    hfguess gs;
    fill_levels(gs, 3);
    // On Linux /dev/full can be opened but every write fails for lack of space, so a nonzero
    // result means save reports failed writes, not only failed opens.
    EXPECT_NE(0, gs.save("/dev/full"));
}

struct Hostile {
    const char* name;
    Bytes image;
};

// Each entry starts from a valid two-frame image and breaks one thing: the count, the step, the
// length (every cut from empty to one byte short), or every byte after the version.
std::vector<Hostile> hostile_gs_files() {
    hfguess source;
    fill_levels(source, 2);
    const Bytes good = gs_image(2, 440, {source.frame(0), source.frame(1)});
    std::vector<Hostile> files;
    auto with = [&](const char* name, size_t at, int32_t v) {
        Bytes b = good;
        set_i32(b, at, v);
        files.push_back({name, b});
    };
    with("negative count", 45, -1);
    with("most negative count", 45, INT32_MIN);
    with("huge count", 45, INT32_MAX);
    // Three frames are claimed where the file holds only two.
    with("count one past the file", 45, 3);
    with("step 0", 49, 0);
    with("negative step", 49, -440);
    for (size_t cut = 0; cut < good.size(); ++cut)
        files.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    Bytes garbage = good;
    // Everything from the count onward is replaced by a fixed byte pattern, while the header and
    // version stay valid.
    for (size_t k = 45; k < garbage.size(); ++k) garbage[k] = static_cast<uint8_t>(k * 77);
    files.push_back({"garbage after the version", garbage});
    return files;
}

TEST(HfguessTest, HostileFilesAreRefusedAndLeaveTheDocumentAlone) {
    TempDir dir;
    for (const Hostile& h : hostile_gs_files()) {
        SCOPED_TRACE(std::string(h.name) + " size " + std::to_string(h.image.size()));
        testsig::write_bytes(dir.file("bad.gs"), h.image);
        hfguess gs;
        fill_levels(gs, 1);
        // Every broken file must give code 3, and the one-frame document filled just before the
        // load must come out unchanged.
        EXPECT_EQ(3, gs.load(dir.file("bad.gs").c_str()));
        EXPECT_EQ(1, gs.count);
        EXPECT_EQ(440, gs.step);
        EXPECT_EQ(1, gs.frames->count());
    }
}

TEST(HfguessTest, ShortFilesAreDamagedAndOtherVersionsAreNot) {
    hfguess gs;
    std::FILE* empty = std::tmpfile();
    // An empty stream counts as damaged (3). Three hundred bytes of one value are long enough to
    // hold a version, so that file gives code 2 for a wrong version.
    EXPECT_EQ(3, gs.load(empty));
    std::fclose(empty);
    TempDir dir;
    testsig::write_bytes(dir.file("garbage.gs"), Bytes(300, 0xA5));
    EXPECT_EQ(2, gs.load(dir.file("garbage.gs").c_str()));
}

}  // namespace
