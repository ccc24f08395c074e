// Feeds arbitrary bytes to the NMP reader: it must refuse or read them, never
// crash, hang or leak; the notes of a file it accepted are walked.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/hfnmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    hfnmap map;
    try {
        if (map.load(stream) == 0) {
            map.notes.set_pos(0);
            while (map.next()) {
            }
            map.normalize();
        }
    } catch (const char*) {
        // An allocation the file asked for that cannot be made.
    }
    std::fclose(stream);
    return 0;
}
