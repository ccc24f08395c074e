/*
 * Runs LinuxCdKit against the machine's real hardware. The first test opens the first listed drive
 * and checks that the table of contents is consistent. It then reads 26 frames from the first
 * audio track, skipping when no drive or no disc is present. The second test shows that handle 0
 * reads nothing.
 */
#include "platform/cd/linux_cd_kit.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
    // Table addresses are big-endian, most significant byte first.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Needs a CD drive; with an audio disc in it also reads the table of
// contents and the first block of the first audio track.
TEST(LinuxCdKit, ReadsTheFirstDrive) {
    LinuxCdKit kit;
    CdDriveList list;
    list.capacity = kCdDriveListCapacity;
    kit.ListDrives(list);
    if (list.count == 0) GTEST_SKIP() << "no CD drive";
    ASSERT_LE(list.count, kCdDriveListCapacity);

    CdDriveRequest request;
    request.adapter = list.entries[0].adapter;
    const CdHandle drive = kit.OpenDrive(request);
    ASSERT_NE(drive, 0u) << list.entries[0].identification;
    CdToc toc = {};
    // A failed table read is taken to mean no disc is inserted. The drive is closed before
    // skipping so the handle is not left open.
    if (kit.ReadToc(drive, toc) != 1) {
        kit.CloseDrive(drive);
        GTEST_SKIP() << "no disc in " << list.entries[0].identification;
    }
    // Bytes 2 and 3 of the head hold the first and last track numbers. With tracks 1 to 12, for
    // example, there are 12 descriptors.
    const uint8_t first = toc[2];
    const uint8_t last = toc[3];
    ASSERT_LE(first, last);
    const size_t tracks = size_t{last} - first + 1;
    // The lead-out follows the last track and lies after every start.
    const uint8_t* leadOut = toc + kCdTocHeadBytes + tracks * kCdTocDescriptorBytes;
    EXPECT_EQ(leadOut[2], 0xAA);
    for (size_t i = 0; i < tracks; ++i) {
        const uint8_t* d = toc + kCdTocHeadBytes + i * kCdTocDescriptorBytes;
        EXPECT_EQ(d[2], first + i);
        EXPECT_LT(BigEndian32(d + 4), BigEndian32(leadOut + 4));
    }
    for (size_t i = 0; i < tracks; ++i) {
        const uint8_t* d = toc + kCdTocHeadBytes + i * kCdTocDescriptorBytes;
        // Data tracks are skipped, so only the first audio track is read.
        if (d[1] & kCdControlDataTrack) continue;
        auto buffer = NewCdReadBuffer(26);
        buffer->startAddress = BigEndian32(d + 4);
        buffer->frameCount = 26;
        EXPECT_EQ(kit.ReadAudio(drive, *buffer), 1);
        EXPECT_EQ(buffer->frameCount, 26u);
        EXPECT_EQ(buffer->bytesRead, 26 * kCdFrameBytes);
        break;
    }
    kit.CloseDrive(drive);
}

TEST(LinuxCdKit, NoHandleReadsNothing) {
    LinuxCdKit kit;
    CdToc toc = {};
    EXPECT_EQ(kit.ReadToc(0, toc), 0);
    auto buffer = NewCdReadBuffer(1);
    buffer->frameCount = 1;
    EXPECT_EQ(kit.ReadAudio(0, *buffer), 0);
}

}  // namespace
