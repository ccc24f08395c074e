#include "console/hini.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/decimal_text.h"
#include "engine/document_file.h"
#include "engine/staged_file.h"
#include "platform/file/whole_file.h"

namespace {

constexpr int32_t initial_bytes = 1050;

// "key=number", cut to the longest record a line reads back as.
std::string key_record(const char* key, const char* digits) {
    return (std::string(key) + "=" + digits).substr(0, hini::slice_chars);
}

}  // namespace

hini::hini() : records_(initial_bytes) {}

void hini::set_name(const char* text) {
    std::snprintf(name_, sizeof name_, "%s", text);
}

const char* hini::record(int32_t i) const {
    return reinterpret_cast<const char*>(records_.buf()) + int64_t{i} * record_bytes;
}

char* hini::record_at(int32_t i) {
    return reinterpret_cast<char*>(records_.buf()) + int64_t{i} * record_bytes;
}

void hini::append(const char* text, int32_t length) {
    char record[record_bytes] = {};
    std::memcpy(record, text, static_cast<size_t>(length));
    records_.set_pos(records_.size());
    records_.append(record, record_bytes);
    ++count_;
}

int32_t hini::load() {
    refused_ = false;
    // Read whole within the bound, counted as it is read, so that a file
    // that grows after its size was seen is not read any further.
    const WholeFile file = ReadWholeFile(name_, static_cast<uint64_t>(written_limit));
    if (file.status == WholeFileStatus::too_large) return refuse();
    if (file.status != WholeFileStatus::read) return 1;
    records_.reset(initial_bytes);
    count_ = 0;

    // One line at a time, then cut into slices, so that a line of exactly
    // one slice's length does not leave an empty slice behind. Each record
    // takes 105 bytes, a line feed alone among them, so their number is
    // bounded as well as the file's size.
    const std::string& text = file.text;
    for (size_t at = 0; at < text.size();) {
        const size_t feed = std::min(text.find('\n', at), text.size());
        size_t end = feed;
        while (end > at && text[end - 1] == '\r') --end;
        do {
            if (count_ >= record_limit) return refuse();
            const size_t slice = std::min(end - at, static_cast<size_t>(slice_chars));
            // A record never ends in a carriage return: save() puts a line
            // feed after it, and the next load would drop it, so the rewrite
            // of a rewrite would differ. A record is read and written as a
            // text, which ends at its first NUL, so that is where it ends.
            size_t kept = std::find(text.data() + at, text.data() + at + slice, '\0') - (text.data() + at);
            while (kept > 0 && text[at + kept - 1] == '\r') --kept;
            append(text.data() + at, static_cast<int32_t>(kept));
            at += slice;
        } while (at < end);
        at = feed + 1;
    }
    return 0;
}

int32_t hini::check_rewrite() {
    if (count_ > record_limit) return refuse();
    int64_t written = 0;
    for (int32_t i = 0; i < count_; ++i) written += static_cast<int64_t>(std::strlen(record(i))) + 1;
    return written > written_limit ? refuse() : 0;
}

int32_t hini::refuse() {
    records_.reset(initial_bytes);
    count_ = 0;
    refused_ = true;
    std::snprintf(refusal_, sizeof refusal_,
                  "%s is larger than a settings file can be (16 MiB, 1048576 lines); it is left as it is", name_);
    return 2;
}

int32_t hini::find(const char* key) const {
    const size_t key_length = std::strlen(key);
    for (int32_t i = 0; i < count_; ++i) {
        const char* text = record(i);
        if (std::strncmp(text, key, key_length) == 0 && std::strchr(text, '=')) return i;
    }
    return -1;
}

void hini::get_int(const char* key, int32_t& value) const {
    const int32_t i = find(key);
    if (i < 0) return;
    const char* number = std::strchr(record(i), '=') + 1;
    int32_t parsed = 0;
    value = parse_decimal(number, parsed) ? parsed : 0;
}

// Every record set here is at most slice_chars long, the longest line that
// load() reads back as one record, so that the next run reads the value that
// was written, and writes the same record again.
void hini::set_int(const char* key, int32_t value) {
    char digits[16];
    const int digit_count = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    const int32_t i = find(key);
    if (i >= 0) {
        char* text = record_at(i);
        char* number = std::strchr(text, '=') + 1;
        if ((number - text) + digit_count <= slice_chars) {
            std::memcpy(number, digits, static_cast<size_t>(digit_count) + 1);
            return;
        }
        // The number has no room after this record's "=": the record becomes
        // the key, "=" and the number, as an appended one would be.
        const std::string whole = key_record(key, digits);
        std::memset(text, 0, record_bytes);
        std::memcpy(text, whole.c_str(), whole.size());
        return;
    }
    const std::string text = key_record(key, digits);
    append(text.c_str(), static_cast<int32_t>(text.size()));
}

int32_t hini::save() const {
    // A file that was refused is the user's to mend: it is not written over.
    if (refused_) return 1;
    // Staged, so that a full disk leaves the earlier file whole rather than
    // cut off in the middle of a record.
    const bool saved = write_staged(name_, [this](const char* path) {
        unique_file file(std::fopen(path, "w"));
        if (!file) return false;
        for (int32_t i = 0; i < count_; ++i) {
            std::fputs(record(i), file.get());
            std::fputc('\n', file.get());
        }
        return close_written_file(std::move(file)) == 0;
    });
    return saved ? 0 : 1;
}
