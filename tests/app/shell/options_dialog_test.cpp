/*
 * Tests the Options dialog against a real main form, virtual wave and MIDI devices, and the two
 * tool-window states. SetUp points the XDG config and cache folders into a temporary folder,
 * resets the global options and saves the recorder and equalizer states, which TearDown puts back.
 * The dialog gets callbacks: applying calls the form's ApplyOptions, a folder prompt is answered
 * from a queue and logged, and a help request is logged. Each test finds controls by object name,
 * clicks them, and then checks the global options byte for byte, the tool states and what the form
 * shows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <memory>
#include <vector>

#include "app/player/kuvo_midi_out.h"
#include "app/player/kuvo_play.h"
#include "app/shell/main_form.h"
#include "app/shell/options_dialog.h"
#include "app/shell/program_folders.h"
#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/store/shell_globals.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_plugin.h"
#include "app/ui/controls.h"
#include "app/ui/dialog.h"
#include "engine/hfile.h"
#include "engine/hmb.h"
#include "../ui/message_log.h"
#include "platform/virtual/virtual_wave_in.h"
#include "platform/virtual/virtual_wave_out.h"
#include "support/doubles/virtual_midi_services.h"

namespace {

using Message = std::pair<QString, QString>;

// Returns the recorder's state by reference, so tests can set it and TearDown can restore it. A
// reference dynamic_cast throws std::bad_cast if the plugin has another type.
Data2& Recorder() { return dynamic_cast<TWaveRecPlugin&>(GetWaveRecPlugin()).StateData(); }
Data1& Equalizer() { return dynamic_cast<TEqualizerPlugin&>(GetEqualizerPlugin()).StateData(); }

// Serialises the options through their own write into an hmb buffer, so two option sets compare
// equal only if every written field matches.
std::vector<uint8_t> BytesOf(const wGenData& options) {
    hmb buffer;
    options.write(buffer);
    return {buffer.buf(), buffer.buf() + buffer.size()};
}

// Returns the item texts in index order, so index 0 is the mapper entry in each device list.
QStringList ItemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Only the file's existence and name matter to the tests, so four bytes are enough. On failure the
// ASSERT ends only this helper, but the test is still marked failed.
void WriteFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("RIFF");
}

// Sorted, and including hidden files, so comparisons do not depend on listing order and a hidden
// leftover would still show.
QStringList EntriesOf(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QString NameOf(const hfile& file) { return QFileInfo(QString::fromLocal8Bit(file.path().c_str())).fileName(); }

// The dialog over the options of a main window (whose ApplyOptions it
// calls), virtual devices and the two tool-window states.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Global options are reset before the form and dialog are built, so both start from wGenData
    // defaults.
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (config.path() + "/cache").toLocal8Bit());
        GetGenData() = wGenData();
        savedRecorder = Recorder();
        savedEqualizer = Equalizer();
        // Built before the services, which hold a reference to *midiOut.
        midiOut = std::make_unique<KuvoMidiOut>(devices.services(), ticker);
        MainFormServices services{
            *midiOut,
            [](int) {},
            [] {},
            [] {},
            [](const QString&) {},
            [] {},
            [] { return nullptr; },
            [] { return nullptr; },
            [](const FileDialogRequest&) { return QString(); },
            windows,
            devices.services(),
            waveOut,
            devices.notify,
            [] { return int{ui::mrCancel}; },
            [] {},
            [] {},
        };
        form.reset(ui::create<TMainForm>(std::move(services)));
        // Registers both tool states with the writer that the dialog is given.
        plugins.Register(GetWaveRecPlugin().GetState(), GetEqualizerPlugin().GetState());
        dialog = std::make_unique<TOptions>(OptionsDialogServices{
            GetGenData(),
            plugins,
            waveOut,
            devices.midiOut,
            waveIn,
            [this] { return form->ApplyOptions(); },
            [this](const QString& caption, const QString& folder) {
                // Every prompt is logged before it is answered. An empty queue answers with an
                // empty string.
                asked.emplace_back(caption, folder);
                if (folders.empty()) return QString();
                const QString chosen = folders.front();
                folders.pop_front();
                return chosen;
            },
            [this](int context) { helpContexts.push_back(context); },
        });
    }
    // The dialog goes first because its apply callback calls into the form. The globals are reset
    // so the next test starts from defaults.
    void TearDown() override {
        dialog.reset();
        form.reset();
        GetGenData() = wGenData();
        Recorder() = savedRecorder;
        Equalizer() = savedEqualizer;
    }

    // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
    // value. A missing name is recorded as a failure and yields nullptr.
    template <class Control>
    Control* control(const char* name) const {
        auto* found = dialog->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::CheckBox* box(const char* name) const { return control<ui::CheckBox>(name); }
    QComboBox* combo(const char* name) const { return control<QComboBox>(name); }
    void click(const char* name) const { control<QAbstractButton>(name)->click(); }
    // Makes the folder under the temporary config folder. mkpath also succeeds if the folder
    // already exists.
    QString folder(const char* name) const {
        const QString path = config.path() + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Declared before reg, whose file path is built from config.path(), so it is constructed first
    // and destroyed last.
    QTemporaryDir config;
    VirtualMidiServices devices{{"Virtual MIDI Output"}};
    ui::WindowRegistry windows;
    VirtualWaveOutSystem waveOut{{"Virtual Wave Output"}};
    VirtualWaveInSystem waveIn{{"Virtual Wave Input"}};
    // Uses windows, which is declared above it and so already exists.
    TKuvoPlay ticker{windows};
    std::unique_ptr<KuvoMidiOut> midiOut;
    std::unique_ptr<TMainForm> form;
    TKuvoReg reg{(config.path() + "/plugins.reg").toStdString()};
    TPluginDataWriter plugins{reg};
    std::unique_ptr<TOptions> dialog;
    // The folder prompts take these answers front first, one per prompt.
    std::deque<QString> folders;
    std::vector<Message> asked;
    std::vector<int> helpContexts;
    // Copies taken in SetUp and written back in TearDown, because the tests change the plugin
    // states in place.
    Data2 savedRecorder;
    Data1 savedEqualizer;
};

// The help button logs context 10635 but leaves the dialog open.
TEST_F(OptionsDialogTest, ShowsItsThreePagesAndTheDevicesAfterTheirMappers) {
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Options");
    EXPECT_EQ(dialog->size(), QSize(582, 429));
    EXPECT_EQ(dialog->helpContext(), 10635);
    const auto* tabs = control<QTabWidget>("TabSettings");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Processing");
    EXPECT_EQ(tabs->tabText(2), "Devices");
    EXPECT_EQ(box("CBoxRecSave")->text(), "Recognition Settings && Equalizer");
    EXPECT_EQ(box("CBoxCompressedToTemp")->text(), "Expand Comressed Files to Temporary");
    EXPECT_EQ(ItemsOf(combo("ComboWAVEDev")), (QStringList{"Wave Mapper", "Virtual Wave Output"}));
    EXPECT_EQ(ItemsOf(combo("ComboMIDIDev")), (QStringList{"MIDI Mapper", "Virtual MIDI Output"}));
    EXPECT_EQ(ItemsOf(combo("ComboWAVERecDev")), (QStringList{"Wave Mapper", "Virtual Wave Input"}));
    EXPECT_TRUE(control<QLineEdit>("EditTempDir")->isReadOnly());
    click("HelpBtn");
    EXPECT_EQ(helpContexts, (std::vector<int>{10635}));
    EXPECT_TRUE(dialog->isVisible());
}

// MakeGs starts checked. Three clicks take it off, on and off again: the first click clears and
// disables NoMidi, the second re-enables it without checking it, and OK then stores 0 for both.
TEST_F(OptionsDialogTest, ClearingMakeGsFilesClearsAndDisablesDoNotMakeMidiFiles) {
    GetGenData().Block.NoMidi = 1;
    dialog->show();
    ui::CheckBox* makeGs = box("CBoxMakeGS");
    ui::CheckBox* noMidi = box("CBoxMakeGSOnly");
    ASSERT_TRUE(makeGs->isChecked());
    EXPECT_TRUE(noMidi->isChecked());
    EXPECT_TRUE(noMidi->isEnabled());
    makeGs->click();
    EXPECT_FALSE(noMidi->isChecked());
    EXPECT_FALSE(noMidi->isEnabled());
    makeGs->click();
    EXPECT_TRUE(noMidi->isEnabled());
    EXPECT_FALSE(noMidi->isChecked());
    makeGs->click();
    click("OKBtn");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(GetGenData().Block.MakeGs, 0);
    EXPECT_EQ(GetGenData().Block.NoMidi, 0);
}

// The stored pair contradicts itself. The dialog shows NoMidi cleared and disabled, and OK writes
// that cleared value back.
TEST_F(OptionsDialogTest, ANoMidiStoredWithoutMakeGsShowsClearedAndIsCommittedCleared) {
    GetGenData().Block.MakeGs = 0;
    GetGenData().Block.NoMidi = 1;
    dialog->show();
    EXPECT_FALSE(box("CBoxMakeGSOnly")->isChecked());
    EXPECT_FALSE(box("CBoxMakeGSOnly")->isEnabled());
    click("OKBtn");
    EXPECT_EQ(GetGenData().Block.NoMidi, 0);
}

TEST_F(OptionsDialogTest, DefaultThenCancelChangesNoOptionAndNoToolWindowState) {
    waveIn.SetDevices({"First Input", "Second Input"});
    wGenData& options = GetGenData();
    // These flags are set away from their defaults so the Default button's effect is visible.
    // ApplyOptions then makes the form show them.
    for (uint8_t* flag : {&options.Block.AskSaveMidi, &options.Block.AskSaveGs, &options.Block.AskCloseWave,
                          &options.Block.ShowAnimation, &options.Block.LargeIcons, &options.Block.AutoSaveOptions,
                          &options.Block.MakeGs, &options.Block.CdToTemp, &options.Block.CompressedToTemp})
        *flag = 0;
    options.Block.AutoSaveSettings = 1;
    options.Block.MidiDevice = 1;
    options.Block.WaveDevice = 1;
    options.TempDir = hstring(folder("chosen").toLocal8Bit().constData());
    ASSERT_EQ(form->ApplyOptions(), 0);
    // With two inputs the list is Wave Mapper, First Input, Second Input, so DeviceIndex 2 shows
    // as combo index 2.
    Recorder().DeviceIndex = 2;
    Recorder().RecordToTemp = 0;
    Equalizer().OnTop = 0;
    const std::vector<uint8_t> before = BytesOf(options);

    dialog->show();
    EXPECT_FALSE(box("CBoxAnimation")->isChecked());
    EXPECT_EQ(combo("ComboWAVERecDev")->currentIndex(), 2);
    // Default changes only the controls. The global bytes still equal `before` until OK.
    click("DefaultBtn");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(box("CBoxAnimation")->isChecked());
    EXPECT_TRUE(box("CBoxBigIcons")->isChecked());
    EXPECT_TRUE(box("CBoxIntSave")->isChecked());
    EXPECT_FALSE(box("CBoxRecSave")->isChecked());
    EXPECT_TRUE(box("CBoxRecToTemp")->isChecked());
    EXPECT_EQ(combo("ComboWAVEDev")->currentIndex(), 0);
    EXPECT_EQ(combo("ComboMIDIDev")->currentIndex(), 0);
    EXPECT_EQ(combo("ComboWAVERecDev")->currentIndex(), 0);
    EXPECT_TRUE(control<QLineEdit>("EditTempDir")->text().isEmpty());
    EXPECT_EQ(BytesOf(options), before);
    click("CancelBtn");

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(BytesOf(GetGenData()), before);
    EXPECT_EQ(Recorder().DeviceIndex, 2);
    EXPECT_EQ(Recorder().RecordToTemp, 0);
    EXPECT_EQ(Equalizer().OnTop, 0);
    EXPECT_FALSE(form->AnimationShown());
    EXPECT_FALSE(form->LargeBarShown());
}

TEST_F(OptionsDialogTest, DefaultThenOkStoresTheDefaultsAndAppliesThem) {
    GetGenData().Block.ShowAnimation = 0;
    GetGenData().Block.LargeIcons = 0;
    ASSERT_EQ(form->ApplyOptions(), 0);
    Recorder().RecordToTemp = 0;
    dialog->show();
    click("DefaultBtn");
    click("OKBtn");
    EXPECT_FALSE(dialog->isVisible());
    // After Default and OK, the stored options equal a freshly built wGenData byte for byte.
    EXPECT_EQ(BytesOf(GetGenData()), BytesOf(wGenData()));
    EXPECT_TRUE(form->AnimationShown());
    EXPECT_TRUE(form->LargeBarShown());
    EXPECT_EQ(Recorder().RecordToTemp, 1);
}

TEST_F(OptionsDialogTest, TheRecordingDeviceChangesOnlyWithOk) {
    waveIn.SetDevices({"First Input", "Second Input"});
    dialog->show();
    // Index 2 selects Second Input. Cancel must leave DeviceIndex at 0 and RecordToTemp at 1.
    combo("ComboWAVERecDev")->setCurrentIndex(2);
    box("CBoxRecToTemp")->click();
    click("CancelBtn");
    EXPECT_EQ(Recorder().DeviceIndex, 0);
    EXPECT_EQ(Recorder().RecordToTemp, 1);
    dialog->show();
    EXPECT_EQ(combo("ComboWAVERecDev")->currentIndex(), 0);
    combo("ComboWAVERecDev")->setCurrentIndex(2);
    box("CBoxRecToTemp")->click();
    click("OKBtn");
    EXPECT_EQ(Recorder().DeviceIndex, 2);
    EXPECT_EQ(Recorder().RecordToTemp, 0);
}

TEST_F(OptionsDialogTest, ARecordingDeviceTheListNoLongerShowsStaysAsItWas) {
    // The list has only two entries, Wave Mapper and Virtual Wave Input, so index 5 matches none.
    // The combo shows -1, and OK keeps 5 instead of writing -1.
    Recorder().DeviceIndex = 5;
    dialog->show();
    EXPECT_EQ(combo("ComboWAVERecDev")->currentIndex(), -1);
    click("OKBtn");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Recorder().DeviceIndex, 5);
}

TEST_F(OptionsDialogTest, ARefusedOkKeepsTheDialogOpenAndPutsThePreviousOptionsBack) {
    MessageLog log;
    const QString chosen = folder("chosen");
    folders.push_back(chosen);
    const std::vector<uint8_t> before = BytesOf(GetGenData());
    // With the dialog as context, the lambda runs once the modal loop started by showModal below
    // processes events.
    QTimer::singleShot(0, dialog.get(), [&] {
        box("CBoxAnimation")->click();
        // Takes `chosen` from the queue. The single prompt offers DefaultTempDir as its start
        // folder, as checked at the end.
        click("EditTempDirButton");
        EXPECT_EQ(control<QLineEdit>("EditTempDir")->text(), chosen);
        // The folder goes before OK: ApplyOptions refuses it after it has
        // already hidden the animation.
        EXPECT_TRUE(QDir(chosen).removeRecursively());
        click("OKBtn");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(log.shown, (std::vector<Message>{{"Error setting Options", "The temporary files folder does not exist"}}));
        EXPECT_EQ(BytesOf(GetGenData()), before);
        EXPECT_TRUE(form->AnimationShown());
        // The user's values wait for correction.
        EXPECT_FALSE(box("CBoxAnimation")->isChecked());
        EXPECT_EQ(control<QLineEdit>("EditTempDir")->text(), chosen);
        EXPECT_TRUE(QDir().mkpath(chosen));
        click("OKBtn");
        // Whatever went wrong above, the modal run ends.
        if (dialog->isVisible()) click("CancelBtn");
    });
    // Blocks until the timer's lambda ends the run. Only the second OK, made after the folder
    // exists again, yields mrOk.
    EXPECT_EQ(dialog->showModal(), ui::mrOk);
    EXPECT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(GetGenData().Block.ShowAnimation, 0);
    EXPECT_EQ(QString::fromLocal8Bit(GetGenData().TempDir.c_str()), chosen);
    EXPECT_FALSE(form->AnimationShown());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Message("Select Directory for Temporary Files", DefaultTempDir()));
}

TEST_F(OptionsDialogTest, AWaveDeviceThatVanishedIsRefusedWithErrorSettingOptions) {
    waveOut.SetDevices({"First Output", "Second Output"});
    GetGenData().Block.WaveDevice = 2;
    // The two-output list makes WaveDevice 2 valid at this point. Shrinking the list afterwards
    // leaves the stored value pointing past it.
    ASSERT_EQ(form->ApplyOptions(), 0);
    waveOut.SetDevices({"First Output"});
    MessageLog log;
    dialog->show();
    EXPECT_EQ(ItemsOf(combo("ComboWAVEDev")), (QStringList{"Wave Mapper", "First Output"}));
    EXPECT_EQ(combo("ComboWAVEDev")->currentIndex(), -1);
    click("OKBtn");
    EXPECT_TRUE(dialog->isVisible());
    // One box: the old options, put back and applied again, fail as well
    // without a second one.
    EXPECT_EQ(log.shown, (std::vector<Message>{{"Error setting Options", "This WAVE device does not exist"}}));
    EXPECT_EQ(GetGenData().Block.WaveDevice, 2);
    // Index 1 is First Output.
    combo("ComboWAVEDev")->setCurrentIndex(1);
    click("OKBtn");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(GetGenData().Block.WaveDevice, 1);
    EXPECT_EQ(log.shown.size(), 1u);
}

TEST_F(OptionsDialogTest, RemoveAllDeletesTheAppliedFoldersWavesButTheLiveOnes) {
    const QString applied = folder("applied");
    const QString edited = folder("edited");
    GetGenData().TempDir = hstring(applied.toLocal8Bit().constData());
    ASSERT_EQ(form->ApplyOptions(), 0);
    // Kept for the whole test, so its file is a live temporary that Remove All must spare.
    const std::unique_ptr<htempfile> live = make_temp_file("w_", "wav");
    for (const char* name : {"w_1.wav", "w_Rec7.wav", "w_.wav", "w_notes.txt", "song.wav", "wx.wav", "notes.txt"})
        WriteFile(applied + QLatin1Char('/') + QString::fromLatin1(name));
    WriteFile(edited + "/w_2.wav");
    folders.push_back(edited);
    dialog->show();
    // The edited folder only goes into the edit field. Remove All still works in the folder last
    // applied.
    click("EditTempDirButton");
    click("RemoveTempFilesBtn");
    EXPECT_TRUE(dialog->isVisible());
    // Only w_1.wav, w_Rec7.wav and w_.wav go, that is, names with the w_ prefix and the .wav
    // extension, except the live file.
    QStringList left{NameOf(*live), "w_notes.txt", "song.wav", "wx.wav", "notes.txt"};
    left.sort();
    EXPECT_EQ(EntriesOf(applied), left);
    EXPECT_EQ(EntriesOf(edited), QStringList{"w_2.wav"});
}

TEST_F(OptionsDialogTest, RemoveAllWithNoFolderNamedDeletesInThePerUserFolderNeverInTheCurrentOne) {
    const QString perUser = DefaultTempDir();
    const QString current = folder("current");
    WriteFile(perUser + "/w_1.wav");
    WriteFile(current + "/w_mine.wav");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current));
    // As after a start whose options failed before the folder was applied.
    set_temp_dir("");
    dialog->show();
    click("RemoveTempFilesBtn");
    // Restored right after the click, so the checks and later tests run from the previous working
    // folder.
    QDir::setCurrent(before);
    EXPECT_TRUE(EntriesOf(perUser).isEmpty());
    EXPECT_EQ(EntriesOf(current), QStringList{"w_mine.wav"});
}

}  // namespace
