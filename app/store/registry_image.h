// The store file's content in memory: keys and their typed values, in the
// registry editor's export format ("REGEDIT4").
//
// Each key is a section "[HKEY_CURRENT_USER\...]"; binary values are written
// "hex:" (wrapped over lines ending in "\"), 32-bit values "dword:", strings
// quoted with "\\", "\"" (and a line break as "\n") escaped. Values of any
// other kind ("hex(7):" and the like) are kept as they were written. A line
// that does not parse reads as no value and is written back unchanged, so
// nothing a user put in the file is lost when the program rewrites it; a new
// value of the same name replaces it. Key and value names compare without
// regard to ASCII case, as the registry does. Not thread safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RegValueType { Binary, Dword, String, Other };

struct RegValue {
    RegValueType type = RegValueType::Binary;
    std::vector<uint8_t> bytes;  // Binary
    uint32_t dword = 0;          // Dword
    std::string text;            // String; for Other, the text after "="

    static RegValue binary(const uint8_t* data, size_t size);
    static RegValue integer(uint32_t value);
    static RegValue string(std::string text);
};

class RegistryImage {
public:
    // Parses a whole file; never fails (what does not parse is kept raw).
    static RegistryImage parse(std::string_view text);
    // The whole file, starting with "REGEDIT4".
    std::string format() const;

    // A key exists when it has a section or a key below it has one.
    bool has_key(std::string_view key) const;
    void create_key(std::string_view key);
    // The value, or null when missing (also when its line does not parse).
    const RegValue* find(std::string_view key, std::string_view name) const;
    // Creates the key when missing; replaces a value of the same name.
    void set(std::string_view key, std::string_view name, RegValue value);
    // True when a value of that name was there.
    bool erase(std::string_view key, std::string_view name);

private:
    struct Entry {
        bool named = false;  // the line's name parsed
        std::string name;
        bool valid = false;  // false: raw holds the line as it was
        RegValue value;
        std::string raw;
    };
    struct Section {
        std::string key;
        std::vector<Entry> entries;
    };

    Section* section(std::string_view key);
    const Section* section(std::string_view key) const;

    std::vector<std::string> preamble_;  // raw lines before the first section
    std::vector<Section> sections_;
};
