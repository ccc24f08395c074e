/*
 * Tests RegistryImage, an in-memory registry export: values set by key and name are formatted as
 * REGEDIT4 text with one bracketed section per key, and parse reads that text back. The tests
 * check the exact output layout, a format, parse and format round trip for each value type, and
 * that lines which fail to parse or hold foreign types survive a rewrite as raw text. They also
 * check lookup without case where a later duplicate wins, which keys count as present, and erasing
 * a single value.
 */
#include "app/store/registry_image.h"

#include <gtest/gtest.h>

namespace {

constexpr char key[] = "HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70";
constexpr char window_key[] = "HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow";

TEST(RegistryImage, WritesTheExportFormat) {
    RegistryImage image;
    const uint8_t bytes[] = {0x1d, 0, 0, 0, 1};
    // Binary values become comma-separated two-digit hex after hex:, integers eight lowercase hex
    // digits after dword:, so 84 prints as 00000054 and 0xffffffff as ffffffff.
    image.set(key, "Options", RegValue::binary(bytes, sizeof bytes));
    image.set(key, "Options Size", RegValue::integer(84));
    // Strings are quoted with backslashes and quotes escaped, so the backslash comes out doubled
    // and each quote gets a backslash before it.
    image.set(key, "Dir", RegValue::string("C:\\kuvo \"x\""));
    // A second key gets its own bracketed section; every section, the last included, ends with one
    // blank line.
    image.set(window_key, "Left", RegValue::integer(0xffffffff));
    EXPECT_EQ(image.format(),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]\n"
              "\"Options\"=hex:1d,00,00,00,01\n"
              "\"Options Size\"=dword:00000054\n"
              "\"Dir\"=\"C:\\\\kuvo \\\"x\\\"\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow]\n"
              "\"Left\"=dword:ffffffff\n"
              "\n");
}

TEST(RegistryImage, ReadsBackEveryTypeItWrites) {
    RegistryImage image;
    std::vector<uint8_t> long_value(312);
    // Each byte is i * 7 cut to eight bits, so the value starts 00,07 and, at three characters a
    // byte, needs several lines.
    for (size_t i = 0; i < long_value.size(); ++i) long_value[i] = static_cast<uint8_t>(i * 7);
    image.set(key, "Settings", RegValue::binary(long_value.data(), long_value.size()));
    // A zero-length binary value must still read back as Binary with no bytes rather than vanish.
    image.set(key, "Empty", RegValue::binary(nullptr, 0));
    image.set(key, "Number", RegValue::integer(0x80000001u));
    image.set(window_key, "Name", RegValue::string("a\\b\"c\nd\re"));
    // An empty name is the key's default value and must round-trip like any other.
    image.set(window_key, "", RegValue::string("default"));
    const std::string text = image.format();
    for (const auto& line : {std::string("\"Settings\"=hex:00,07,")}) EXPECT_NE(text.find(line), std::string::npos);
    // Long values wrap over lines of at most 80 characters.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        EXPECT_LE(end - start, 80u);
        start = end + 1;
    }
    // Formatting the parsed text again must reproduce it exactly, line wrapping included.
    const RegistryImage back = RegistryImage::parse(text);
    ASSERT_NE(back.find(key, "Settings"), nullptr);
    EXPECT_EQ(back.find(key, "Settings")->bytes, long_value);
    ASSERT_NE(back.find(key, "Empty"), nullptr);
    EXPECT_EQ(back.find(key, "Empty")->type, RegValueType::Binary);
    EXPECT_TRUE(back.find(key, "Empty")->bytes.empty());
    EXPECT_EQ(back.find(key, "Number")->dword, 0x80000001u);
    EXPECT_EQ(back.find(window_key, "Name")->text, "a\\b\"c\nd\re");
    EXPECT_EQ(back.find(window_key, "")->text, "default");
    EXPECT_EQ(back.format(), text);
}

TEST(RegistryImage, ALineThatDoesNotParseIsAMissingValueKeptAsItWas) {
    // The input uses CRLF line ends, and each of the first five values is damaged in a different
    // way.
    const std::string text =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]\r\n"
        "\"Options\"=hex:1d,00,zz\r\n"
        "\"Options Size\"=dword:123456789\r\n"
        "\"Dir\"=\"unterminated\r\n"
        "\"Bad escape\"=\"a\\tb\"\r\n"
        "garbage without a name\r\n"
        "; a comment\r\n"
        "\"Good\"=dword:00000007\r\n";
    // Nine hex digits overflow a dword, and \t is not an escape the reader takes, so those values,
    // the unterminated string and the nameless line all fail to parse.
    RegistryImage image = RegistryImage::parse(text);
    // A line that fails to parse gives no value under its name.
    for (const char* name : {"Options", "Options Size", "Dir", "Bad escape"}) EXPECT_EQ(image.find(key, name), nullptr) << name;
    ASSERT_NE(image.find(key, "Good"), nullptr);
    EXPECT_EQ(image.find(key, "Good")->dword, 7u);
    // Damaged lines, the comment and the nameless line are written back as they were, each ending
    // in a bare newline.
    const std::string rewritten = image.format();
    for (const char* line : {"\"Options\"=hex:1d,00,zz\n", "garbage without a name\n", "; a comment\n", "\"Dir\"=\"unterminated\n"})
        EXPECT_NE(rewritten.find(line), std::string::npos) << line;
    // A new value of the same name replaces the damaged line.
    const uint8_t byte = 1;
    // Setting a value whose name matches a damaged line takes that line's place, so the bad text
    // disappears from the output.
    image.set(key, "Options", RegValue::binary(&byte, 1));
    EXPECT_EQ(image.format().find("zz"), std::string::npos);
    EXPECT_EQ(RegistryImage::parse(image.format()).find(key, "Options")->bytes, std::vector<uint8_t>{1});
}

TEST(RegistryImage, KeepsValuesOfOtherTypesAndUnknownKeys) {
    const std::string text =
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"List\"=hex(7):61,00,00\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]\n"
        "\"Options Size\"=\"84\"\n";
    // A value of a type the image does not model is kept as Other, its text after the equals sign
    // preserved for the rewrite.
    RegistryImage image = RegistryImage::parse(text);
    EXPECT_EQ(image.find("HKEY_CURRENT_USER\\Software\\Other", "List")->type, RegValueType::Other);
    // A quoted value stays a String even under a name that elsewhere holds a dword.
    EXPECT_EQ(image.find(key, "Options Size")->type, RegValueType::String);
    image.set(key, "Extra", RegValue::integer(1));
    const RegistryImage back = RegistryImage::parse(image.format());
    EXPECT_EQ(back.find("HKEY_CURRENT_USER\\Software\\Other", "List")->text, "hex(7):61,00,00");
    EXPECT_EQ(back.find(key, "Options Size")->text, "84");
    EXPECT_EQ(back.find(key, "Extra")->dword, 1u);
}

TEST(RegistryImage, NamesCompareWithoutCaseAndALaterValueWins) {
    // Section and value names here differ from the lookups only in case.
    const std::string text =
        "REGEDIT4\n\n"
        "[hkey_current_user\\software\\kestrelvandomires\\kuvo 2.70]\n"
        "\"OPTIONS SIZE\"=dword:00000001\n"
        "\"Options Size\"=dword:00000054\n";
    const RegistryImage image = RegistryImage::parse(text);
    ASSERT_NE(image.find(key, "options size"), nullptr);
    // Of two values whose names match without case, the later one is kept and the earlier line is
    // dropped from the output.
    EXPECT_EQ(image.find(key, "Options Size")->dword, 84u);
    EXPECT_EQ(image.format().find("00000001"), std::string::npos);
}

TEST(RegistryImage, AKeyExistsWhenItOrAKeyBelowItHasASection) {
    RegistryImage image;
    image.create_key(window_key);
    EXPECT_TRUE(image.has_key(window_key));
    EXPECT_TRUE(image.has_key(key));
    // A key is present only at whole path components: a prefix of a section's last component does
    // not match, nor does a key below the deepest section.
    EXPECT_FALSE(image.has_key("HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.7"));
    EXPECT_FALSE(image.has_key("HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow\\Deeper"));
}

TEST(RegistryImage, ErasingRemovesTheValueOnly) {
    RegistryImage image;
    image.set(window_key, "Item0", RegValue::string("a"));
    image.set(window_key, "Item1", RegValue::string("b"));
    // Erasing matches the name without case and returns false once nothing is left to remove; the
    // other value in the key stays.
    EXPECT_TRUE(image.erase(window_key, "item0"));
    EXPECT_FALSE(image.erase(window_key, "Item0"));
    EXPECT_EQ(image.find(window_key, "Item0"), nullptr);
    EXPECT_EQ(image.find(window_key, "Item1")->text, "b");
}

}  // namespace
