#include "engine/wave_file_source.h"

#include <cstring>
#include <memory>

#include "engine/hwav.h"

namespace {

bool is(const char* error, const char* text) { return error && std::strcmp(error, text) == 0; }

}  // namespace

int32_t wave_file_source::open(const char* name, int32_t rate) {
    using namespace wave_reader_text;
    if (reader_.Open(name, static_cast<uint32_t>(rate), 1, 16)) return 0;
    reader_.Close();
    const char* error = reader_.ErrorText();
    if (is(error, kOpenFailed) || is(error, kNoMemory)) return 1;
    if (is(error, kUnknownExtension) || is(error, kUnsupportedFormat)) return 3;
    return 2;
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
