/*
 * Reads and writes the store file's text in the registry editor's export form. parse joins
 * continued lines, skips a leading header, keeps lines that come before any section as a preamble,
 * and gathers the rest into sections keyed without regard to case. Each entry keeps its raw line.
 * An entry whose value parsed is valid and is written back reformatted by format; any other line
 * goes back as it was read. find, set and erase work on one section's named entries, and set
 * creates the key when needed, so lines this code does not understand survive a round trip.
 */
#include "app/store/registry_image.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view header = "REGEDIT4";
// A hex line is broken before a byte would pass this column, and continuation lines start at
// column 2.
constexpr size_t hex_line_width = 77;

// Compared byte by byte through std::tolower, so "MainWindow" matches "mainwindow".
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text at the start of s; s moves past it.
std::optional<std::string> parse_quoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    // Reaching the end without a closing quote is a failure.
    if (i == s.size()) return std::nullopt;
    s.remove_prefix(i + 1);
    return out;
}

// The inverse of parse_quoted, escaping the same four characters.
std::string quoted_store_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out + '"';
}

// Reads comma-separated bytes of one or two hex digits, with blanks allowed around them; an empty
// list gives no bytes. "0a, ff" gives 10 and 255, while a three-digit group, an empty group as in
// "0a,,ff", or a trailing comma is refused.
std::optional<std::vector<uint8_t>> parse_hex(std::string_view s) {
    std::vector<uint8_t> bytes;
    s = trim_blanks(s);
    if (s.empty()) return bytes;
    bytes.reserve(s.size() / 3 + 1);
    size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        int value = 0, digits = 0;
        // Up to three digits are taken, so a third digit is seen and the group refused.
        while (i < s.size() && digits < 3) {
            const int d = hex_digit(s[i]);
            if (d < 0) break;
            value = value * 16 + d;
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 2) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(value));
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i == s.size()) return bytes;
        if (s[i] != ',') return std::nullopt;
        ++i;
    }
}

std::optional<uint32_t> parse_dword(std::string_view s) {
    s = trim_blanks(s);
    // At most eight hex digits, so the value always fits 32 bits: ffffffff is the largest.
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (const char c : s) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

// Accepts a quoted string with nothing after it, hex: bytes and a dword: number. Any typed
// hex(...): form is checked for well-formed bytes and then kept whole as text of type Other, so it
// is written back unchanged. Anything else gives nothing.
std::optional<RegValue> parse_value(std::string_view s) {
    s = trim_blanks(s);
    if (s.starts_with("\"")) {
        auto text = parse_quoted(s);
        if (!text || !trim_blanks(s).empty()) return std::nullopt;
        return RegValue::string(std::move(*text));
    }
    if (s.starts_with("hex:")) {
        auto bytes = parse_hex(s.substr(4));
        if (!bytes) return std::nullopt;
        RegValue value;
        value.bytes = std::move(*bytes);
        return value;
    }
    if (s.starts_with("dword:")) {
        auto number = parse_dword(s.substr(6));
        if (!number) return std::nullopt;
        return RegValue::integer(*number);
    }
    if (s.starts_with("hex(")) {
        const size_t close = s.find("):");
        if (close == std::string_view::npos || !parse_hex(s.substr(close + 2))) return std::nullopt;
        RegValue value;
        value.type = RegValueType::Other;
        value.text = std::string(s);
        return value;
    }
    return std::nullopt;
}

// Writes two digits per byte and a comma after each but the last, ending a line with a backslash
// and going on indented by two when a byte would pass the width. With the prefix "Options"=hex:
// (14 columns) the first line holds 21 bytes, since 14 + 21 × 3 = 77, and each continuation line
// holds 25.
std::string format_hex(std::string_view prefix, const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out(prefix);
    out.reserve(out.size() + bytes.size() * 3 + bytes.size() / 20 * 4);
    size_t column = out.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t width = i + 1 < bytes.size() ? 3 : 2;
        if (column + width > hex_line_width) {
            out += "\\\n  ";
            column = 2;
        }
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        if (width == 3) out += ',';
        column += width;
    }
    return out;
}

std::string format_entry(std::string_view name, const RegValue& value) {
    // An empty name is the default value and is written as @.
    const std::string prefix = (name.empty() ? std::string("@") : quoted_store_text(name)) + "=";
    switch (value.type) {
        case RegValueType::Binary: return format_hex(prefix + "hex:", value.bytes);
        case RegValueType::Dword: {
            char number[9];
            // Always eight lowercase digits: 29 is written as dword:0000001d.
            std::snprintf(number, sizeof number, "%08x", value.dword);
            return prefix + "dword:" + number;
        }
        case RegValueType::String: return prefix + quoted_store_text(value.text);
        case RegValueType::Other: return prefix + value.text;
    }
    return prefix;
}

// Physical lines joined where a value line ends in "\".
std::vector<std::string> logical_lines(std::string_view text) {
    std::vector<std::string> lines;
    bool continuing = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trim_blanks(line);
        if (continuing) {
            lines.back() += line;
        } else {
            lines.emplace_back(line);
        }
        std::string& last = lines.back();
        // A trailing backslash continues the line only outside section headers and ; comments. The
        // backslash is dropped and the next trimmed physical line is appended, so an indented
        // multi-line hex value reads back as one line.
        continuing = !last.empty() && last.back() == '\\' && last.front() != '[' && last.front() != ';';
        if (continuing) last.pop_back();
    }
    return lines;
}

}  // namespace

RegValue RegValue::binary(const uint8_t* data, size_t size) {
    RegValue value;
    value.bytes.assign(data, data + size);
    return value;
}

RegValue RegValue::integer(uint32_t number) {
    RegValue value;
    value.type = RegValueType::Dword;
    value.dword = number;
    return value;
}

RegValue RegValue::string(std::string text) {
    RegValue value;
    value.type = RegValueType::String;
    value.text = std::move(text);
    return value;
}

RegistryImage RegistryImage::parse(std::string_view text) {
    RegistryImage image;
    std::optional<size_t> current;  // index of the section the lines belong to
    bool first = true;
    for (std::string& line : logical_lines(text)) {
        if (line.empty()) continue;
        // The header is skipped only as the first non-empty line; anywhere else it is a plain
        // line.
        const bool is_header = first && line == header;
        first = false;
        if (is_header) continue;
        // "[]" and lines starting "[-" open no section; they fall through as unnamed raw lines.
        if (line.front() == '[' && line.back() == ']' && line.size() > 2 && line[1] != '-') {
            // A key written twice gathers its values in its first section.
            const std::string key = line.substr(1, line.size() - 2);
            image.create_key(key);
            // Stored as an index, not a pointer, because sections_ grows and would move its
            // elements.
            current = static_cast<size_t>(image.section(key) - image.sections_.data());
            continue;
        }
        Entry entry;
        entry.raw = line;
        std::string_view rest = line;
        std::optional<std::string> name;
        // A line starting with neither @ nor a quote, such as a ; comment, stays unnamed and raw.
        if (rest.front() == '@') {
            name = std::string();
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            name = parse_quoted(rest);
        }
        if (name) {
            rest = trim_blanks(rest);
            // A name without = after it also leaves the line unnamed and raw.
            if (!rest.empty() && rest.front() == '=') {
                entry.named = true;
                entry.name = *name;
                // A named line whose value fails to parse stays named but not valid, so set can
                // still replace it and erase remove it, while find skips it.
                if (auto value = parse_value(rest.substr(1))) {
                    entry.valid = true;
                    entry.value = std::move(*value);
                }
            }
        }
        // Lines before the first section go to the preamble, which format writes right after the
        // header.
        if (!current) {
            image.preamble_.push_back(entry.raw);
            continue;
        }
        auto& entries = image.sections_[*current].entries;
        // A later value of the same name replaces an earlier one, as the
        // registry editor's import does.
        if (entry.named) std::erase_if(entries, [&](const Entry& e) { return e.named && same_name(e.name, entry.name); });
        entries.push_back(std::move(entry));
    }
    return image;
}

// Writes the header and a blank line, then the preamble followed by a blank line when it is not
// empty, then each section followed by a blank line. Raw lines come out as joined, so a continued
// value that did not parse is written on one line.
std::string RegistryImage::format() const {
    std::string out(header);
    out += "\n\n";
    for (const std::string& line : preamble_) out += line + "\n";
    if (!preamble_.empty()) out += "\n";
    for (const Section& s : sections_) {
        out += "[" + s.key + "]\n";
        for (const Entry& e : s.entries) out += (e.valid ? format_entry(e.name, e.value) : e.raw) + "\n";
        out += "\n";
    }
    return out;
}

RegistryImage::Section* RegistryImage::section(std::string_view key) {
    for (Section& s : sections_)
        if (same_name(s.key, key)) return &s;
    return nullptr;
}

const RegistryImage::Section* RegistryImage::section(std::string_view key) const {
    for (const Section& s : sections_)
        if (same_name(s.key, key)) return &s;
    return nullptr;
}

// A key also exists when only a section under it is written: for A\B, a section a\b\c counts,
// while A\BC does not.
bool RegistryImage::has_key(std::string_view key) const {
    for (const Section& s : sections_) {
        if (same_name(s.key, key)) return true;
        if (s.key.size() > key.size() && s.key[key.size()] == '\\' && same_name(std::string_view(s.key).substr(0, key.size()), key))
            return true;
    }
    return false;
}

void RegistryImage::create_key(std::string_view key) {
    // Never adds a second section for a key that differs only in case.
    if (!section(key)) sections_.push_back({std::string(key), {}});
}

const RegValue* RegistryImage::find(std::string_view key, std::string_view name) const {
    const Section* s = section(key);
    if (!s) return nullptr;
    // Only valid entries are returned, although set and erase also see named entries whose values
    // did not parse.
    for (const Entry& e : s->entries)
        if (e.valid && same_name(e.name, name)) return &e.value;
    return nullptr;
}

void RegistryImage::set(std::string_view key, std::string_view name, RegValue value) {
    create_key(key);
    Section& s = *section(key);
    // The first named entry of that name is replaced and its raw text cleared, so format writes it
    // from the value; with none, a new entry is appended. The section lookup cannot fail after
    // create_key.
    for (Entry& e : s.entries) {
        if (e.named && same_name(e.name, name)) {
            e.valid = true;
            e.value = std::move(value);
            e.raw.clear();
            return;
        }
    }
    Entry entry;
    entry.name = std::string(name);
    entry.named = true;
    entry.valid = true;
    entry.value = std::move(value);
    s.entries.push_back(std::move(entry));
}

bool RegistryImage::erase(std::string_view key, std::string_view name) {
    Section* s = section(key);
    if (!s) return false;
    // Removes every named entry of that name and is true when any was removed.
    return std::erase_if(s->entries, [&](const Entry& e) { return e.named && same_name(e.name, name); }) > 0;
}
