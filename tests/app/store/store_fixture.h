// A fresh store file in a temporary folder, and helpers to write its text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/store/kuvo_reg.h"
#include "support/temp_dir.h"

namespace storetest {

inline constexpr char product_section[] = "[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]";

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : path_(dir_.file("Kestrelvandomires/kuvo.reg")), reg_(path_) { reg_.SetProductKey(); }

    // Writes the file with the given lines under the product key.
    void WriteStore(const std::string& lines) { WriteText("REGEDIT4\n\n" + std::string(product_section) + "\n" + lines); }
    void WriteText(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::string ReadText() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Open to every user, so that a check of what a user may not do can run
    // there as nobody (support/checks_in_child.h).
    testsig::TempDir dir_{testsig::TempReach::every_user};
    std::string path_;
    TKuvoReg reg_;
};

// "Name"=hex:... for n bytes of the given value.
inline std::string HexLine(const std::string& name, size_t n, const char* byte = "00") {
    std::string line = "\"" + name + "\"=hex:";
    line.reserve(line.size() + n * 3);
    for (size_t i = 0; i < n; ++i) {
        if (i) line += ',';
        line += byte;
    }
    return line + "\n";
}

inline std::string DwordLine(const std::string& name, const char* hex) { return "\"" + name + "\"=dword:" + hex + "\n"; }

// Stores of exactly `size` bytes holding "Left"=dword:00000001 under the
// product key and one value to fill them. As the program writes it: a string
// "Pad", so the program's rewrite has the same length. As a user may write it
// by hand: a binary value "Big" with one hex digit a byte ("1,"), which the
// program's rewrite makes half as long again (each byte "01,", with line
// breaks).
inline std::string StoreStart() { return "REGEDIT4\n\n" + std::string(product_section) + "\n" + DwordLine("Left", "00000001"); }

// The length of "Pad" in a store of `size` bytes as the program writes it.
inline size_t PadOfStoreAsWritten(size_t size) { return size - StoreStart().size() - std::string("\"Pad\"=\"\"\n\n").size(); }

inline std::string StoreAsWritten(size_t size) {
    return StoreStart() + "\"Pad\"=\"" + std::string(PadOfStoreAsWritten(size), 'p') + "\"\n\n";
}

inline std::string StoreOfSingleHexDigits(size_t size) {
    std::string text = StoreStart() + "\"Big\"=hex:";
    const size_t bytes = (size - text.size()) / 2;  // 2 characters each, the last "1" and its line's end
    text.reserve(size);
    for (size_t i = 1; i < bytes; ++i) text += "1,";
    text += "1\n";
    text.resize(size, '\n');  // one blank line more when the room is odd
    return text;
}

}  // namespace storetest
