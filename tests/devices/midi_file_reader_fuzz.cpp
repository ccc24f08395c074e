// Feeds arbitrary bytes to the MIDI file reader and walks whatever opens.
#include <cstddef>
#include <cstdint>

#include "devices/midi_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<SmfFile> file;
    if (SmfOpen(data, uint32_t(size), file) != SmfSuccess) return 0;
    SmfChaseState state;
    SmfChase(*file, file->lengthTicks / 2, state);
    SmfEvent event;
    while (SmfNextEvent(*file, event, file->lengthTicks + 1) == SmfSuccess) {
    }
    SmfTicksToMs(*file, file->lengthTicks);
    SmfMsToTicks(*file, SmfTicksToMs(*file, file->lengthTicks));
    SmfClose(std::move(file));
    return 0;
}
