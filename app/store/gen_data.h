// The general options of the interactive program and their serial form.
//
// wGenData holds the options dialog's values in one 80-byte block, stored as
// it lies (little-endian), followed by the temporary-files folder as an
// hstring: 84 bytes with an empty folder, 84 + length + 1 otherwise. It is
// kept in the store as the blob "Options". One process-wide instance,
// reached through GetGenData. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/hstring.h"

class hmb;

// Layout version of the record.
constexpr int32_t gen_data_version = 29;
constexpr int32_t gen_data_block_size = 80;

struct wGenDataBlock {
    int32_t Version = gen_data_version;
    uint8_t AutoSaveOptions = 1;   // write options and tool-window states at close
    uint8_t AutoSaveSettings = 0;  // write the recognition settings at close
    uint8_t AskCloseWave = 1;
    uint8_t AskSaveMidi = 1;
    uint8_t AskSaveGs = 1;
    uint8_t MakeGs = 1;
    uint8_t NoMidi = 0;
    uint8_t ShowAnimation = 1;
    uint8_t LargeIcons = 1;
    uint8_t Reserved1[3] = {};
    int32_t MidiDevice = 0;  // 0 the MIDI mapper, i the (i-1)-th device
    int32_t WaveDevice = 0;  // 0 the wave mapper, i the (i-1)-th device
    uint8_t SpareFlag = 1;   // set by the defaults, read by nothing
    uint8_t CdToTemp = 1;
    uint8_t CompressedToTemp = 1;
    uint8_t Reserved2[53] = {};
};
static_assert(sizeof(wGenDataBlock) == gen_data_block_size);
static_assert(offsetof(wGenDataBlock, MidiDevice) == 16);
static_assert(offsetof(wGenDataBlock, SpareFlag) == 24);
static_assert(offsetof(wGenDataBlock, Reserved2) == 27);

class wGenData : public hserial {
public:
    // The defaults.
    wGenData() = default;
    // Copying takes the block and the folder, nothing else.
    wGenData(const wGenData& other) = default;
    wGenData& operator=(const wGenData& other) = default;
    ~wGenData() = default;

    // Reads 80 bytes and the folder from the buffer's position, bounded by
    // its size: a value cut short throws "Damaged options in stored data" (or
    // the text's own damage text) and leaves the record as it was. The
    // reserved bytes read as 0.
    void read(hmb& buffer) override;
    // Appends the block (reserved bytes 0) and the folder.
    void write(hmb& buffer) const override;

    wGenDataBlock Block;
    hstring TempDir;  // folder of the temporary files; empty: the per-user default
};

// The one process-wide options record.
wGenData& GetGenData();
