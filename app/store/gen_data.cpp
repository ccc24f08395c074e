/*
 * Serialises the general options as the fixed block, copied as raw bytes, followed by the folder
 * text. read loads both into locals and assigns the two fields only after both have been read, so
 * a failure at either step leaves the record as it was.
 */
#include "app/store/gen_data.h"

#include <cstring>

#include "engine/hmb.h"

void wGenData::read(hmb& buffer) {
    const long long left = static_cast<long long>(buffer.size()) - buffer.pos();
    if (buffer.pos() < 0 || left < gen_data_block_size) throw "Damaged options in stored data";
    wGenDataBlock block;
    std::memcpy(&block, buffer.buf() + buffer.pos(), sizeof block);
    // The stored reserved bytes are discarded here, so whatever the file held there never reaches
    // Block.
    std::memset(block.Reserved1, 0, sizeof block.Reserved1);
    std::memset(block.Reserved2, 0, sizeof block.Reserved2);
    const int32_t start = buffer.pos();
    buffer.set_pos(start + gen_data_block_size);
    hstring folder;
    try {
        folder.read(buffer);
    } catch (...) {
        // Rewinds to the block's start, so a failed folder read also leaves the buffer's position
        // where it was.
        buffer.set_pos(start);
        throw;
    }
    Block = block;
    TempDir = folder;
}

void wGenData::write(hmb& buffer) const {
    wGenDataBlock block = Block;
    std::memset(block.Reserved1, 0, sizeof block.Reserved1);
    std::memset(block.Reserved2, 0, sizeof block.Reserved2);
    buffer.append(&block, gen_data_block_size);
    TempDir.write(buffer);
}
