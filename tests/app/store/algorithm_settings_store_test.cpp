/*
 * Checks how LoadAlgorithmSettings and SaveAlgorithmSettings move an AlgorithmData record to and
 * from the store's "Settings" value, using the StoreTest fixture to write the store text first.
 * Each case starts from Edited(), a record that differs from a fresh one in one parameter and two
 * bands, so a load that kept, reset or overwrote the record can be told apart. The cases cover a
 * missing key, a missing value, a whole blob, a shorter blob, a longer blob, a blob with values
 * out of range, and the raw write.
 */
#include "app/store/algorithm_settings_store.h"

#include <cstring>

#include "app/store/registry_image.h"
#include "engine/algorithm_data.h"
#include "store_fixture.h"

namespace {

using storetest::DwordLine;
using storetest::StoreTest;

// Builds the hex line for "Settings": the first byte has no comma before it, and every later byte
// has one. Four chars of buffer hold a comma, two digits and the terminator.
std::string SettingsLine(const std::vector<uint8_t>& bytes) {
    std::string line = "\"Settings\"=hex:";
    char hex[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", bytes[i]);
        line += hex;
    }
    return line + "\n";
}

std::vector<uint8_t> BlobOf(const AlgorithmData& data) {
    const auto blob = data.to_blob();
    return {blob.begin(), blob.end()};
}

AlgorithmData Edited() {
    AlgorithmData data;
    data.params[apTimeTick].set(50);
    data.eq[0] = 5;
    data.eq[83] = 6;
    return data;
}

// With no key at all, the call returns 0 and puts the parameters back (apTimeTick goes from 50 to
// 20), but band 0 keeps the 5 set by Edited().
TEST_F(StoreTest, SettingsFromAMissingKeyResetTheParametersOnly) {
    AlgorithmData data = Edited();
    EXPECT_EQ(LoadAlgorithmSettings(reg_, data), 0);
    EXPECT_EQ(data.get(apTimeTick), 20);
    EXPECT_EQ(data.eq[0], 5);
}

// The key exists because it holds "Options Size", but it has no "Settings" value. The call still
// returns 1 and leaves every byte of the record as it was.
TEST_F(StoreTest, MissingSettingsLeaveTheRecord) {
    WriteStore(DwordLine("Options Size", "00000054"));
    AlgorithmData data = Edited();
    EXPECT_EQ(LoadAlgorithmSettings(reg_, data), 1);
    EXPECT_EQ(BlobOf(data), BlobOf(Edited()));
}

TEST_F(StoreTest, StoredSettingsAreTakenWhole) {
    AlgorithmData stored = Edited();
    stored.params[apMidiTempo].set(200);
    WriteStore(SettingsLine(BlobOf(stored)));
    AlgorithmData data;
    EXPECT_EQ(LoadAlgorithmSettings(reg_, data), 1);
    EXPECT_EQ(BlobOf(data), BlobOf(stored));
}

// Taking the bands as 2-byte values from offset 144, as the damage test below writes them, 300
// bytes end after band 77, since (300 - 144) / 2 = 78. So bands 0..77 take 300, bands 78..82 keep
// their 1000, and band 83 keeps Edited's 6.
TEST_F(StoreTest, ShorterSettingsReplaceOnlyTheirOwnLength) {
    AlgorithmData stored;
    stored.params[apMidiTempo].set(200);
    for (auto& coefficient : stored.eq) coefficient = 300;
    std::vector<uint8_t> bytes = BlobOf(stored);
    bytes.resize(300);
    WriteStore(SettingsLine(bytes));
    AlgorithmData data = Edited();
    ASSERT_EQ(LoadAlgorithmSettings(reg_, data), 1);
    EXPECT_EQ(data.get(apMidiTempo), 200);
    EXPECT_EQ(data.eq[77], 300);
    for (int band = 78; band < 83; ++band) EXPECT_EQ(data.eq[band], 1000) << band;
    EXPECT_EQ(data.eq[83], 6);
}

// A 400-byte value is longer than the record's blob, so the call throws and the record keeps every
// byte.
TEST_F(StoreTest, LongerSettingsFailAndLeaveTheRecord) {
    WriteStore(SettingsLine(std::vector<uint8_t>(400, 0)));
    AlgorithmData data = Edited();
    EXPECT_THROW(LoadAlgorithmSettings(reg_, data), ERegistryException);
    EXPECT_EQ(BlobOf(data), BlobOf(Edited()));
}

// Writes three bad fields into a fresh blob: pitch method 9, id 40 in the tempo pair, and 2000 in
// band 10. The load must correct each one before it copies the blob in.
TEST_F(StoreTest, DamagedSettingsAreRepairedBeforeTheyAreTaken) {
    std::vector<uint8_t> bytes = BlobOf(AlgorithmData());
    const int32_t bad_method = 9, bad_id = 40;
    std::memcpy(bytes.data(), &bad_method, 4);                 // pitch method out of range
    std::memcpy(bytes.data() + 8 * apMidiTempo + 4, &bad_id, 4);  // tempo pair with a wrong id
    const int16_t bad_band = 2000;
    std::memcpy(bytes.data() + 144 + 2 * 10, &bad_band, 2);
    WriteStore(SettingsLine(bytes));
    AlgorithmData data = Edited();
    ASSERT_EQ(LoadAlgorithmSettings(reg_, data), 1);
    EXPECT_EQ(data.get(apPitchMethod), 3);
    EXPECT_EQ(data.params[apMidiTempo].id, apMidiTempo);
    EXPECT_EQ(data.get(apMidiTempo), 120);
    EXPECT_EQ(data.eq[10], 1000);
}

// The blob is stored unchanged under the product key with no "Settings Size" value. WriteBlob, by
// contrast, adds a size value.
TEST_F(StoreTest, SettingsAreWrittenRaw) {
    const AlgorithmData data = Edited();
    EXPECT_EQ(SaveAlgorithmSettings(reg_, data), 1);
    const RegistryImage image = RegistryImage::parse(ReadText());
    const RegValue* value = image.find("HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70", "Settings");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->bytes, BlobOf(data));
    EXPECT_EQ(image.find("HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70", "Settings Size"), nullptr);
}

}  // namespace
