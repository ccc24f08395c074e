/*
 * Checks the equalizer and wave-recorder plugins: their names, their default serialised states,
 * how each copies its state into a form and back, the recorder's modal dialog, and the order in
 * which the store writes both states. Get…Plugin is called many times and its state is compared by
 * address, so a test that changes a plugin's state or attachment restores it before ending. One
 * QApplication on the offscreen platform is created once for the whole suite before any widget
 * exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/store/registry_image.h"
#include "app/tools/equa_form.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_form.h"
#include "app/tools/wave_rec_plugin.h"
#include "engine/algorithm_data.h"
#include "support/temp_dir.h"

namespace {

// setenv with overwrite 0 keeps a platform already chosen in the environment. argc and argv are
// static because QApplication keeps references to them for its whole life. The static application
// is constructed only on the first call.
void EnsureApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tool_plugins_test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

class ToolPluginsTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test has an application before it creates
    // a form.
    static void SetUpTestSuite() { EnsureApplication(); }
};

TEqualizerPlugin& Equalizer() { return dynamic_cast<TEqualizerPlugin&>(GetEqualizerPlugin()); }
TWaveRecPlugin& Recorder() { return dynamic_cast<TWaveRecPlugin&>(GetWaveRecPlugin()); }

// Serialises the state into a buffer and copies out its bytes, so the built-in states and the
// registry values can be compared byte for byte.
std::vector<uint8_t> Bytes(const TStateData& state) {
    hmb buffer;
    state.Write(buffer);
    return {buffer.buf(), buffer.buf() + buffer.size()};
}

// The state names are also the registry value names the store writes, as the last test shows. The
// two cells hold the addresses of the plugins' states.
TEST_F(ToolPluginsTest, ThePluginsAndTheirStatesHaveTheirNames) {
    EXPECT_STREQ(GetEqualizerPlugin().GetName().c_str(), "Equalizer");
    EXPECT_STREQ(GetEqualizerPlugin().GetState().Name.c_str(), "Equalizer Data");
    EXPECT_STREQ(GetWaveRecPlugin().GetName().c_str(), "Wave Recorder");
    EXPECT_STREQ(GetWaveRecPlugin().GetState().Name.c_str(), "Wave Recording Data");
    EXPECT_EQ(EqualizerStateCell, &GetEqualizerPlugin().GetState());
    EXPECT_EQ(RecorderStateCell, &GetWaveRecPlugin().GetState());
}

// The equalizer's default state serialises to 4 bytes and the recorder's to 20. These counts match
// the Size values the store writes.
TEST_F(ToolPluginsTest, TheBuiltInStatesAreTheirDefaults) {
    EXPECT_EQ(Bytes(TEqualizerState("Equalizer Data", nullptr)), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(TWaveRecState("Wave Recording Data", nullptr)),
              (std::vector<uint8_t>{0, 0, 0, 0, 16, 0, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
}

// Attaching copies the settings' curve and the stored OnTop flag into the form. FormToState copies
// them back.
TEST_F(ToolPluginsTest, TheEqualizerShowsTheCurveAndCommitsItIntoTheSettings) {
    AlgorithmData settings;
    settings.eq[5] = 123;
    TEquaForm form;
    Equalizer().StateData().OnTop = 0;
    Equalizer().Attach(&settings, nullptr, &form);
    EXPECT_EQ(form.Values[5], 123);
    EXPECT_EQ(form.Values[6], 1000);
    EXPECT_FALSE(form.OnTop());
    form.Values[6] = 7;
    form.SetOnTop(true);
    Equalizer().FormToState();
    EXPECT_EQ(settings.eq[6], 7);
    EXPECT_EQ(Equalizer().StateData().OnTop, 1);
    // A coefficient out of range refuses the whole curve.
    form.Values[7] = 1001;
    form.Values[8] = 9;
    // The out-of-range value is reported by throwing a const char* text. Band 8 keeps 1000
    // although 9 would be valid, so no band of the curve is written.
    try {
        Equalizer().FormToState();
        ADD_FAILURE() << "the curve was taken";
    } catch (const char* text) {
        EXPECT_STREQ(text, "EQ coefficients must be in range 0..1000");
    }
    EXPECT_EQ(settings.eq[8], 1000);
    // Detaching keeps the plugin from holding pointers to this test's local form and settings.
    Equalizer().Attach(nullptr, nullptr, nullptr);
}

TEST_F(ToolPluginsTest, TheEqualizerLeavesAShownWindowAsTheUserHasIt) {
    AlgorithmData settings;
    TEquaForm form;
    Equalizer().Attach(&settings, nullptr, &form);
    form.show();
    form.Values[0] = 55;
    settings.eq[0] = 66;
    // While the window is shown, StateToForm leaves the user's curve alone. Once it is hidden, the
    // settings are copied in.
    Equalizer().StateToForm();
    EXPECT_EQ(form.Values[0], 55);
    form.hide();
    Equalizer().StateToForm();
    EXPECT_EQ(form.Values[0], 66);
    Equalizer().Attach(nullptr, nullptr, nullptr);
}

TEST_F(ToolPluginsTest, TheRecorderShowsItsStateInTheDialog) {
    TWaveRecForm form;
    Recorder().AttachForm(&form);
    Data2& data = Recorder().StateData();
    const Data2 saved = data;
    // The fields are device, bits, rate, channels and the temporary-files flag. A rate of 44100
    // maps to combo index 2.
    data = Data2{3, 8, 44100, 2, 0, {}};
    Recorder().StateToForm();
    EXPECT_EQ(form.DeviceIndex, 3);
    EXPECT_EQ(form.RecordToTemp, 0);
    EXPECT_EQ(form.RateCombo->currentIndex(), 2);
    EXPECT_TRUE(form.StereoRB->isChecked());
    EXPECT_TRUE(form.RB8->isChecked());
    // A rate not in the list leaves the list's choice.
    data.SamplesPerSecond = 48000;
    // 48000 is not in the rate list, so the combo keeps index 2 from before.
    Recorder().StateToForm();
    EXPECT_EQ(form.RateCombo->currentIndex(), 2);
    // Restores the shared state and detaches, so later tests see the plugin as it was.
    data = saved;
    Recorder().AttachForm(nullptr);
}

TEST_F(ToolPluginsTest, TheRecorderTakesTheDialogsValuesButNotTheTemporaryFilesFlag) {
    TWaveRecForm form;
    Recorder().AttachForm(&form);
    Data2& data = Recorder().StateData();
    const Data2 saved = data;
    data.RecordToTemp = 1;
    form.RecordToTemp = 0;
    form.DeviceIndex = 2;
    form.RateCombo->setCurrentIndex(0);
    form.StereoRB->setChecked(true);
    form.RB8->setChecked(true);
    // The rate at combo index 0 is 11025. The temporary-files flag is not copied from the form, so
    // it stays 1.
    Recorder().FormToState();
    EXPECT_EQ(data.DeviceIndex, 2);
    EXPECT_EQ(data.SamplesPerSecond, 11025);
    EXPECT_EQ(data.Channels, 2);
    EXPECT_EQ(data.BitsPerSample, 8);
    EXPECT_EQ(data.RecordToTemp, 1);
    data = saved;
    Recorder().AttachForm(nullptr);
}

TEST_F(ToolPluginsTest, ShowModalShowsTheStateAndCollectsTheDialogsResult) {
    TWaveRecForm form;
    Recorder().AttachForm(&form);
    Data2& data = Recorder().StateData();
    const Data2 saved = data;
    data.SamplesPerSecond = 44100;
    // A zero-delay single shot runs inside ShowModal's event loop. At that point the state is
    // already in the dialog, and done(5) ends the loop with that result.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.RateCombo->currentIndex(), 2);
        form.RateCombo->setCurrentIndex(0);
        form.done(5);
    });
    // ShowModal returns the dialog's result, and the dialog's values are already copied into the
    // state by then.
    EXPECT_EQ(GetWaveRecPlugin().ShowModal(), 5);
    EXPECT_EQ(data.SamplesPerSecond, 11025);
    data = saved;
    Recorder().AttachForm(nullptr);
    // With no form attached, ShowModal returns 2.
    EXPECT_EQ(GetWaveRecPlugin().ShowModal(), 2);
}

TEST_F(ToolPluginsTest, TheStoreSavesTheRecorderThenTheEqualizer) {
    testsig::TempDir dir;
    TKuvoReg reg(dir.file("Kestrelvandomires/kuvo.reg"));
    reg.SetProductKey();
    TPluginDataWriter store(reg);
    GetWaveRecPlugin();
    GetEqualizerPlugin();
    // Register finds both plugins and sets the store's pointers to their states.
    ASSERT_EQ(store.Register(), 2);
    EXPECT_EQ(store.RecorderState, &GetWaveRecPlugin().GetState());
    EXPECT_EQ(store.EqualizerState, &GetEqualizerPlugin().GetState());
    ASSERT_EQ(store.SaveAll(), 2);
    std::ifstream in(dir.file("Kestrelvandomires/kuvo.reg"));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const RegistryImage image = RegistryImage::parse(text);
    const char* key = "HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70";
    ASSERT_NE(image.find(key, "Wave Recording Data"), nullptr);
    EXPECT_EQ(image.find(key, "Wave Recording Data")->bytes, Bytes(GetWaveRecPlugin().GetState()));
    // Each state is written as its bytes plus a Size value holding their count.
    EXPECT_EQ(image.find(key, "Wave Recording Data Size")->dword, 20u);
    EXPECT_EQ(image.find(key, "Equalizer Data")->bytes, Bytes(GetEqualizerPlugin().GetState()));
    EXPECT_EQ(image.find(key, "Equalizer Data Size")->dword, 4u);
    // The recorder's value comes before the equalizer's in the written text.
    EXPECT_LT(text.find("\"Wave Recording Data\"="), text.find("\"Equalizer Data\"="));
}

}  // namespace
