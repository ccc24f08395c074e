// What wave output and wave input devices of the multimedia stand-in share:
// the PCM format, the buffer header, the position answer and the device
// names.
//
// A header is the caller's buffer, not copied: it must stay where it is while
// it is prepared. The device sets and clears WHDR_INQUEUE and sets WHDR_DONE
// from its own thread, so the flags are atomic; everything else in a header
// is written only while the header is not queued.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t WAVE_MAPPER = -1;
constexpr uint16_t WAVE_FORMAT_PCM = 1;
// Device names hold at most 31 characters and their terminating zero.
constexpr uint32_t kWaveDeviceNameSize = 32;

struct WaveFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// A PCM format: block align = channels x bytes per sample, bytes per second
// = block align x rate (saturated at the 32-bit range).
WaveFormat PcmWaveFormat(uint32_t rate, uint16_t channels, uint16_t bits);
bool operator==(const WaveFormat& a, const WaveFormat& b);

constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    // Input: the bytes the device filled; output: unused.
    uint32_t bytesRecorded = 0;
    std::atomic<uint32_t> flags{0};
    uint32_t loops = 0;
};

// Zeroes every field of a header that is not queued.
void ClearWaveHeader(WaveHeader& header);

constexpr uint32_t TIME_MS = 0x01;
constexpr uint32_t TIME_SAMPLES = 0x02;
constexpr uint32_t TIME_BYTES = 0x04;

// A device position: the caller asks for a type, the device answers in the
// type it can give, counted since the device was opened or last reset.
struct MMTime {
    uint32_t type = TIME_BYTES;
    uint64_t value = 0;
};

struct WaveCaps {
    char name[kWaveDeviceNameSize];
};

// Copies a name cut to the size of WaveCaps::name.
void SetWaveDeviceName(WaveCaps& caps, const char* name);

// The bookkeeping of preparing a header that every device does the same way.
class WaveHeaderBook {
public:
    static void Prepare(WaveHeader& header) { header.flags.fetch_or(WHDR_PREPARED); }
    // Only for a header that is not queued: devices answer WAVERR_STILLPLAYING
    // for a queued one before they get here.
    static void Unprepare(WaveHeader& header) { header.flags.fetch_and(~WHDR_PREPARED); }
    static bool Prepared(const WaveHeader& header) { return header.flags.load() & WHDR_PREPARED; }
    static bool InQueue(const WaveHeader& header) { return header.flags.load() & WHDR_INQUEUE; }
    // Taken by the device: not done, queued.
    static void Queue(WaveHeader& header) { header.flags.store((header.flags.load() & ~WHDR_DONE) | WHDR_INQUEUE); }
    // Given back by the device: done, no longer queued.
    static void Done(WaveHeader& header) { header.flags.store((header.flags.load() & ~WHDR_INQUEUE) | WHDR_DONE); }
};
