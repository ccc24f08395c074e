// What an image drive holds: a disc's table of contents, the file with its
// audio frames, and the faults it injects.
//
// The description file is plain text, one statement a line; "#" starts a
// comment and blank lines are ignored. Numbers are decimal.
//
//   audio <path>              raw CD-DA frames (2352 bytes each: 16-bit
//                             little-endian stereo at 44100 Hz), the frame
//                             of LBA 0 first; a relative path (no blanks)
//                             is taken from the description file's folder
//   track <n> <lba> [data]    the tracks in table order, numbered 1..99
//                             one after another; "data" sets the data-track
//                             control bit
//   leadout <lba>             the lead-out's start address
//   fault nodrive             no drive is found
//   fault toc                 the table of contents cannot be read
//   fault read <lba> <count>  the next <count> reads that start at <lba> fail
//   fault short <lba> <n>     every read that starts at <lba> gives at most
//                             <n> frames (0: a read that succeeds with none)
//
// Start addresses are taken as written, in any order, so that damaged
// tables can be described as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CdImageTrack {
    uint8_t number = 0;
    uint32_t start = 0;
    bool data = false;
};

struct CdImageFault {
    uint32_t address = 0;
    uint32_t value = 0;  // reads that fail, or most frames given
};

struct CdImage {
    std::vector<CdImageTrack> tracks;
    uint32_t leadOut = 0;
    // When not empty, the table of contents exactly as the drive gives it
    // (at most 804 bytes), in place of the one made from the tracks.
    std::vector<uint8_t> rawToc;
    bool noDrive = false;
    bool tocFails = false;
    std::vector<CdImageFault> failingReads;
    std::vector<CdImageFault> shortReads;
};

// Parses a description into `image` and `audioPath` (both made anew);
// false, with the line's number in `errorLine`, on a statement it does not
// know or a bad number.
bool ParseCdImageDescription(const std::string& text, CdImage& image, std::string& audioPath, int& errorLine);
