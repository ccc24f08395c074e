// Feeds arbitrary bytes to the GS reader: it must refuse or read them, never
// crash, hang or leak; the frames of a file it accepted are walked.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/hfguess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    hfguess gs;
    try {
        if (gs.load(stream) == 0) gs.max_level();
    } catch (const char*) {
        // An allocation the file asked for that cannot be made.
    }
    std::fclose(stream);
    return 0;
}
