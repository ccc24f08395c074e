// Stored strings and settings records are user-editable files: any bytes
// must either read back cleanly or be refused with a text.
#include <cstdint>
#include <cstdlib>

#include "engine/algorithm_data.h"
#include "engine/hmb.h"
#include "engine/hstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hmb buffer;
    buffer.append(data, static_cast<int32_t>(size));
    buffer.set_pos(0);
    try {
        while (buffer.pos() < buffer.size()) {
            hstring text;
            text.read(buffer);
            if (buffer.pos() > buffer.size()) std::abort();
            if (text.c_str() && text.length() < 0) std::abort();
        }
    } catch (const char*) {
    }
    if (size >= algorithm_data_blob_size) {
        AlgorithmData record;
        record.load_blob(data);
        if (record.repair() != 0) std::abort();  // a repaired record is valid
    }
    return 0;
}
