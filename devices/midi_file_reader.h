// Reader of a standard MIDI file image for playback.
//
// The sequencer's only view of a MIDI file: it checks the chunk structure,
// builds a tempo map, hands out the events of all tracks merged into one
// time-ordered stream, converts between ticks and milliseconds, and chases the
// tempo, programs and controllers in force at a tick so that playback can
// start in the middle of a song.
//
// Plain functions over one state record. Every function reports one of the
// SmfResult codes. Sizes and positions are 32-bit as in the file; every sum
// that could pass 32 bits is checked, and a file that would need one is
// invalid. One SmfFile is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

enum SmfResult : int {
    SmfSuccess = 0,
    SmfInvalidFile = 1,
    SmfOutOfMemory = 2,
    SmfOpenFailed = 3,
    SmfSaveFailed = 4,
    SmfInvalidTrack = 5,
    SmfEndOfFile = 6,
    SmfMaxPosition = 7,
};

struct SmfTempoEntry {
    uint32_t tick;   // absolute tick where the tempo starts
    uint32_t ms;     // whole milliseconds from the start of the song to that tick
    uint32_t tempo;  // microseconds per quarter note, never 0
    // The exact time to that tick in microseconds x division (the sum of
    // ticks x tempo of the entries before): each entry builds on this, never
    // on the cut milliseconds, so no error grows with the number of entries.
    uint64_t scaledUs;
};

struct SmfEvent {
    uint32_t delta = 0;          // ticks since the previous event of the stream
    uint8_t status = 0;          // 0x80..0xEF channel, 0xF0/0xF7 SysEx, 0xFF meta
    uint8_t data1 = 0;           // first data byte; the type of a meta event
    uint8_t data2 = 0;           // second data byte of three-byte channel messages only
    uint32_t length = 0;         // data length of a SysEx or meta event
    const uint8_t* data = nullptr;  // first data byte of a SysEx or meta event
};

// Everything in force just before a tick; every byte is 0xFF when not set.
struct SmfChaseState {
    uint8_t tempo[3];             // big-endian microseconds per quarter note
    uint8_t program[16];          // per channel
    uint8_t controller[16][128];  // per channel and controller number
};

struct SmfTrack {
    uint32_t dataOffset = 0;   // from the start of the image to the first data byte
    uint32_t tick = 0;         // absolute tick of the last event taken from it
    uint32_t bytesLeft = 0;
    const uint8_t* position = nullptr;
    uint8_t runningStatus = 0;  // 0 = none
    uint32_t flags = 0;         // SmfTrackFinished
    uint32_t dataLength = 0;
    // The next event's tick and the size of its delta, read ahead when the
    // track's previous event was taken (or at the rewind).
    uint32_t nextTick = 0;
    uint32_t nextDeltaBytes = 0;
};

constexpr uint32_t SmfTrackFinished = 1;
constexpr uint32_t SmfAllFinished = 1;

struct SmfFile {
    std::vector<uint8_t> image;  // owned copy of the caller's bytes
    uint32_t currentTick = 0;    // absolute tick of the last event taken
    uint32_t lengthTicks = 0;    // tick of the last event of the file
    uint32_t format = 0;         // stored, never interpreted
    uint32_t trackCount = 0;
    uint32_t division = 0;       // ticks per quarter, or SMPTE when bit 15 is set
    uint32_t flags = 0;          // SmfAllFinished
    std::vector<SmfTempoEntry> tempoMap;
    std::vector<uint8_t> sysex;  // room for the largest SysEx as the sequencer sends it
    std::vector<SmfTrack> tracks;
    // Unfinished tracks by (next tick, file order) as a min-heap of
    // tick << 16 | track index, so that merging many tracks stays cheap.
    std::vector<uint64_t> pending;
    // Unfinished tracks whose next delta cannot be read: the stream is bad.
    uint32_t badTracks = 0;
};

// Copies the image, checks it and scans it once. On failure `file` is null and
// nothing stays allocated. Afterwards the stream stands at its end: chase
// before reading.
int SmfOpen(const uint8_t* image, uint32_t size, std::unique_ptr<SmfFile>& file);
int SmfClose(std::unique_ptr<SmfFile> file);
int SmfParse(SmfFile& file);
// Takes the next event of the merged stream unless it lies at or after
// maxTick (SmfMaxPosition, nothing taken).
int SmfNextEvent(SmfFile& file, SmfEvent& event, uint32_t maxTick);
// Whole milliseconds of the exact song time, and the last tick whose exact
// time is not after the milliseconds.
uint32_t SmfTicksToMs(const SmfFile& file, uint32_t tick);
uint32_t SmfMsToTicks(const SmfFile& file, uint32_t ms);
// The exact song time of a tick (limited to the length) in microseconds x
// division, for files whose division counts ticks per quarter note.
uint64_t SmfTicksToScaledUs(const SmfFile& file, uint32_t tick);
// Rewinds and takes every event strictly before `tick`, noting tempo, programs
// and controllers. Returns the code that stopped the scan.
int SmfChase(SmfFile& file, uint32_t tick, SmfChaseState& state);
// Bytes used by the variable-length number at `data`; 0 when it does not end
// within `available` bytes or its value does not fit in 32 bits.
uint32_t SmfReadVarLen(const uint8_t* data, uint32_t available, uint32_t& value);
const char* SmfErrorText(int code);

// Frames per second and ticks per frame of an SMPTE division word.
uint32_t SmfSmpteFramesPerSecond(uint32_t division);
uint32_t SmfSmpteTicksPerFrame(uint32_t division);
