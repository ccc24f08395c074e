/*
 * Tests WalkRiffWave. It checks a "RIFF" size "WAVE" header, then calls a visitor with each
 * chunk's id, stored size, data offset and the number of data bytes actually usable, and returns
 * whether the header was RIFF WAVE. Walk records every visited chunk. Raw builds an image with any
 * RIFF size, and Chunk writes headers whose stored size can disagree with the bytes that follow.
 * The cases cover truncated files, the RIFF size bounding the walk, sizes that would wrap,
 * odd-sized chunks with and without a pad byte, a visitor that stops early, and files beyond
 * 32-bit sizes.
 */
#include "audio/riff_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/doubles/memory_file.h"
#include "support/sparse_file.h"
#include "support/wav_image.h"

namespace {

using testsig::put_le32;

// storedSize is the chunk header's value; size is what the walk reports as usable, which may be
// smaller.
struct Seen {
    std::string id;
    uint32_t storedSize;
    uint32_t dataOffset;
    uint32_t size;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.id << " stored " << s.storedSize << " at " << s.dataOffset << " size " << s.size;
}

// The visitor always returns true, so every chunk the walk reaches is recorded; isRiff receives
// the walk's result.
std::vector<Seen> Walk(IFile& file, uint64_t size, bool* isRiff = nullptr) {
    std::vector<Seen> seen;
    const bool ok = WalkRiffWave(file, size, [&](const RiffChunk& c) {
        seen.push_back({std::string(c.id, 4), c.storedSize, c.dataOffset, c.size});
        return true;
    });
    if (isRiff) *isRiff = ok;
    return seen;
}

std::vector<Seen> Walk(const std::vector<uint8_t>& bytes, bool* isRiff = nullptr) {
    MemoryFile file(bytes);
    return Walk(file, bytes.size(), isRiff);
}

// "RIFF" size "WAVE" and then the bytes exactly as given (no pad bytes).
std::vector<uint8_t> Raw(const std::vector<uint8_t>& body, int64_t riffSize = -1) {
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // By default the RIFF size covers "WAVE" plus the body, hence the + 4.
    put_le32(out, static_cast<uint32_t>(riffSize < 0 ? static_cast<int64_t>(body.size() + 4) : riffSize));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void Chunk(std::vector<uint8_t>& out, const char* id, uint32_t storedSize, size_t bodyBytes) {
    out.insert(out.end(), id, id + 4);
    put_le32(out, storedSize);
    // Filler bytes, counted independently of the stored size.
    out.insert(out.end(), bodyBytes, 0x11);
}

// Rejected images: an empty file, a file cut off inside "WAVE", a wrong "RIFF" tag, a form other
// than "WAVE", and a RIFF size of 3, too small to hold "WAVE" itself.
TEST(RiffChunks, NotARiffWaveHeaderVisitsNothing) {
    const std::vector<std::vector<uint8_t>> images = {
        {},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'},
        {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
        {'R', 'I', 'F', 'F', 3, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0},
    };
    for (const auto& image : images) {
        bool isRiff = true;
        EXPECT_TRUE(Walk(image, &isRiff).empty());
        EXPECT_FALSE(isRiff) << image.size() << " bytes";
    }
}

TEST(RiffChunks, VisitsEveryChunkInOrderWithItsDataOffset) {
    const auto image = testsig::riff_wave({{"fmt ", std::vector<uint8_t>(16)},
                                           {"LIST", std::vector<uint8_t>(26)},
                                           {"data", std::vector<uint8_t>(8)}});
    // The data offsets follow from the 12-byte header plus each 8-byte chunk header: 20, then 20 +
    // 16 + 8 = 44, then 44 + 26 + 8 = 78.
    EXPECT_EQ(Walk(image), (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"LIST", 26, 44, 26}, {"data", 8, 78, 8}}));
}

TEST(RiffChunks, ARiffSizeBeyondTheFileCutsTheLastChunkToTheBytesPresent) {
    std::vector<uint8_t> body;
    Chunk(body, "fmt ", 16, 16);
    Chunk(body, "data", 1000, 10);
    // The data chunk claims 1000 bytes, but only 10 follow, so its size is 10.
    EXPECT_EQ(Walk(Raw(body, 100000)), (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"data", 1000, 44, 10}}));
}

TEST(RiffChunks, StreamingWritersRiffSizeOfAllOnesReachesTheEndOfTheFile) {
    std::vector<uint8_t> body;
    Chunk(body, "fmt ", 16, 16);
    Chunk(body, "data", 0xFFFFFFFF, 30);
    EXPECT_EQ(Walk(Raw(body, 0xFFFFFFFF)), (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"data", 0xFFFFFFFF, 44, 30}}));
}

TEST(RiffChunks, ChunksPastTheRiffSizeAreNotRead) {
    std::vector<uint8_t> body;
    Chunk(body, "fmt ", 16, 16);
    Chunk(body, "data", 4, 4);
    // Ends the RIFF size just after the data chunk, so the "junk" chunk written next lies outside
    // it.
    const size_t riffSize = body.size() + 4;
    Chunk(body, "junk", 4, 4);
    EXPECT_EQ(Walk(Raw(body, static_cast<int64_t>(riffSize))),
              (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"data", 4, 44, 4}}));
}

TEST(RiffChunks, AHeaderThatStartsAtTheEndGivesAnEmptyLastChunk) {
    std::vector<uint8_t> body;
    Chunk(body, "fmt ", 16, 16);
    Chunk(body, "data", 4, 0);  // its header ends where the RIFF size ends
    const auto image = Raw(body, static_cast<int64_t>(body.size() + 4));
    EXPECT_EQ(Walk(image), (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"data", 4, 44, 0}}));
}

TEST(RiffChunks, SizesThatWouldWrapEndTheWalkInsteadOfTurningBack) {
    std::vector<uint8_t> body;
    Chunk(body, "junk", 0xFFFFFFF0, 4);  // 12 + 8 + 0xFFFFFFF0 wraps to 4 in 32 bits
    Chunk(body, "data", 4, 4);
    // The file is 36 bytes, so the junk chunk's size is cut to the 16 bytes from offset 20 to the
    // end, and no later chunk is visited.
    EXPECT_EQ(Walk(Raw(body, 0xFFFFFFFF)), (std::vector<Seen>{{"junk", 0xFFFFFFF0, 20, 12 + 4}}));
}

TEST(RiffChunks, AfterAnOddChunkTheUnpaddedHeaderComesFirstThenThePaddedOne) {
    // No pad byte: the next header follows the chunk's last byte.
    std::vector<uint8_t> unpadded;
    Chunk(unpadded, "LIST", 3, 3);
    Chunk(unpadded, "data", 2, 2);
    // The LIST data ends at 23, so the data header sits there and its data starts at 31.
    EXPECT_EQ(Walk(Raw(unpadded)), (std::vector<Seen>{{"LIST", 3, 20, 3}, {"data", 2, 31, 2}}));

    // The usual pad byte: no chunk id right after the last byte, one after the pad.
    const auto padded = testsig::riff_wave({{"LIST", {1, 2, 3}}, {"data", {4, 5}}});
    // With a pad byte at 23, the next header starts at 24, so its data starts at 32.
    EXPECT_EQ(Walk(padded), (std::vector<Seen>{{"LIST", 3, 20, 3}, {"data", 2, 32, 2}}));

    // Garbage at both places: the unpadded one stands, and the walk goes on from it.
    std::vector<uint8_t> garbage;
    Chunk(garbage, "LIST", 1, 1);
    garbage.insert(garbage.end(), {0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00});
    const auto seen = Walk(Raw(garbage));
    ASSERT_EQ(seen.size(), 2u);
    // The LIST data ends at 21, and the second chunk's data starts 8 bytes later at 29.
    EXPECT_EQ(seen[1].dataOffset, 29u);
}

TEST(RiffChunks, TheVisitorCanStopTheWalk) {
    const auto image = testsig::riff_wave({{"fmt ", std::vector<uint8_t>(16)}, {"data", {1, 2}}});
    MemoryFile file(image);
    int visits = 0;
    // The visitor returns false on its first call, which stops the walk; the result is still true
    // because the header was RIFF WAVE.
    EXPECT_TRUE(WalkRiffWave(file, image.size(), [&](const RiffChunk&) { return ++visits < 1; }));
    EXPECT_EQ(visits, 1);
}

TEST(RiffChunks, AFileBeyondFourGibibytesIsClampedNotWrapped) {
    std::vector<uint8_t> body;
    Chunk(body, "fmt ", 16, 16);
    Chunk(body, "data", 0xFFFFFFFF, 0);
    // A 5 GiB file whose first bytes are the image, so its size does not fit in 32 bits.
    testsig::SparseFile file(Raw(body, 0xFFFFFFFF), (uint64_t{5} << 30));
    EXPECT_EQ(Walk(file, file.Size()),
              (std::vector<Seen>{{"fmt ", 16, 20, 16}, {"data", 0xFFFFFFFF, 44, 0xFFFFFFFF - 44}}));
}

}  // namespace
