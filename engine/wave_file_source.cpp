#include "engine/wave_file_source.h"

#include <memory>

#include "engine/hwav.h"

int32_t wave_file_source::open(const char* name, int32_t rate) {
    if (reader_.Open(name, static_cast<uint32_t>(rate), 1, 16)) return 0;
    reader_.Close();
    switch (reader_.ErrorCode()) {
        case wrOpenFailed:
        case wrNoMemory: return 1;
        case wrUnknownExtension:
        case wrUnsupportedFormat: return 3;
        default: return 2;
    }
}

// hwav opens files here, so that only code that opens audio files links the
// audio file readers.
int32_t hwav::open(const char* name) {
    if (opened_) close();
    auto source = std::make_unique<wave_file_source>();
    const int32_t result = source->open(name, rate_);
    if (result != 0) return result;
    return open(std::move(source), name);
}
