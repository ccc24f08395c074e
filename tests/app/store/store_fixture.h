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

}  // namespace storetest
