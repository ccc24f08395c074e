// Feeds arbitrary bytes to the MIDI file reader and walks whatever opens.
//
// Runs start from an empty corpus, so besides taking the bytes as a whole
// image the target also wraps them in a valid header and track chunks: the
// first byte chooses the form, which lets the fuzzer reach the event parser
// at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/midi_file_reader.h"

namespace {

void AppendBe(std::vector<uint8_t>& to, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) to.push_back(uint8_t(value >> (8 * i)));
}

// Header with the division from the input, then the rest split into up to
// `tracks` track chunks of equal size.
std::vector<uint8_t> Wrapped(const uint8_t* data, size_t size, uint32_t tracks) {
    std::vector<uint8_t> image{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const uint32_t division = size >= 2 ? (uint32_t(data[0]) << 8) | data[1] : 96;
    data += size >= 2 ? 2 : size;
    size -= size >= 2 ? 2 : size;
    AppendBe(image, tracks, 2);
    AppendBe(image, division, 2);
    const size_t each = size / tracks;
    for (uint32_t t = 0; t < tracks; ++t) {
        const size_t length = t + 1 == tracks ? size - each * t : each;
        image.insert(image.end(), {'M', 'T', 'r', 'k'});
        AppendBe(image, uint32_t(length), 4);
        image.insert(image.end(), data + each * t, data + each * t + length);
    }
    return image;
}

void Walk(const std::vector<uint8_t>& image) {
    std::unique_ptr<SmfFile> file;
    if (SmfOpen(image.data(), uint32_t(image.size()), file) != SmfSuccess) return;
    SmfChaseState state;
    SmfChase(*file, file->lengthTicks / 2, state);
    SmfEvent event;
    while (SmfNextEvent(*file, event, file->lengthTicks + 1) == SmfSuccess) {
    }
    SmfTicksToMs(*file, file->lengthTicks);
    SmfMsToTicks(*file, SmfTicksToMs(*file, file->lengthTicks));
    SmfClose(std::move(file));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t form = data[0] % 4;
    if (form == 0) {
        Walk(std::vector<uint8_t>(data + 1, data + size));
    } else {
        Walk(Wrapped(data + 1, size - 1, form));
    }
    return 0;
}
