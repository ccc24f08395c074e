/*
 * Drives TProcessorPlugin through whole runs on a recorded tune: audio to GS data and MIDI, a GS
 * window to MIDI, and other windows. A fake plugin store counts each commit of the tool windows
 * and can throw to refuse one. A recording opener stands in for the result windows: it logs which
 * windows were asked for and can be made to throw from either one. The fixture installs the
 * long-operation form for each test and removes it afterwards. The tests check what a run leaves
 * behind: empty slots, no tick hook, the tune's audio still open, and no messages unless a window
 * failed.
 */
#include "app/shell/processing/processor_plugin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/player/kuvo_play.h"
#include "app/store/gen_data.h"
#include "app/store/plugin_store.h"
#include "app/tasks/long_operation_form.h"
#include "app/shell/processing/result_windows.h"
#include "app/tasks/run_long_task.h"
#include "app/windows/fake_child_host.h"
#include "app/windows/gs_child.h"
#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/hprocess.h"
#include "app/tasks/stage_gate.h"
#include "support/doubles/virtual_midi_services.h"
#include "tests/app/ui/message_log.h"
#include "app/tasks/tune_audio.h"

namespace {

constexpr int kPatienceMs = 20000;

// The tool windows' store: counts the commits and can refuse them.
struct FakePluginStore final : TAllPluginDataIface {
    int32_t Register(TStateData&, TStateData&) override { return 0; }
    int32_t SaveAll() override { return 0; }
    int32_t LoadAll() override { return 0; }
    // Each run commits the tool windows through this call first. Setting refusal makes it throw
    // the C string itself, which ProcessAudio lets reach its caller, as the refusal test shows.
    int32_t CollectAll() override {
        ++collected;
        if (refusal) throw refusal;
        return 0;
    }
    int32_t ApplyAll() override { return 0; }
    int32_t SaveSnapshot() override { return 0; }
    int32_t RestoreSnapshot() override { return 0; }
    int32_t SetDefaults() override { return 0; }
    void WriteOne(TStateData&) override {}
    void ReadOne(TStateData&) override {}

    int collected = 0;
    const char* refusal = nullptr;
};

// Records the windows asked for, in order, and the results they were given.
struct RecordingOpener final : TResultOpener {
    // The name is recorded before the failure hook runs, so a window that throws still appears in
    // opened, while its data is not kept in gs.
    void OpenGSWindow(const QString& sourceName, std::unique_ptr<hfguess> data) override {
        opened.push_back(QStringLiteral("GS ") + sourceName);
        if (gsFailure) gsFailure();
        gs.push_back(std::move(data));
    }
    void OpenMIDIWindow(const QString& sourceName, std::unique_ptr<hmid> data) override {
        opened.push_back(QStringLiteral("MIDI ") + sourceName);
        if (midiFailure) midiFailure();
        midi.push_back(std::move(data));
    }

    QStringList opened;
    std::vector<std::unique_ptr<hfguess>> gs;
    std::vector<std::unique_ptr<hmid>> midi;
    std::function<void()> gsFailure;
    std::function<void()> midiFailure;
};

class ProcessorPluginTest : public ::testing::Test {
protected:
    // The form is installed before any run can show progress. The destructor body runs before the
    // members are destroyed, so the global is cleared before form goes.
    ProcessorPluginTest() { setLongOperationForm(&form); }
    ~ProcessorPluginTest() override { setLongOperationForm(nullptr); }
    // If the tune was not written, nothing the tests check would mean anything, so each test stops
    // here.
    void SetUp() override { ASSERT_TRUE(tune.written); }

    // The first test shows that NoMidi only suppresses MIDI when MakeGs is also set; with MakeGs
    // off, MIDI opens either way.
    wGenData Options(bool makeGs, bool noMidi) {
        wGenData options;
        options.Block.MakeGs = makeGs ? 1 : 0;
        options.Block.NoMidi = noMidi ? 1 : 0;
        return options;
    }
    // Runs the whole file; returns the text the run failed with, if any.
    QString ProcessTune(const wGenData& options, int32_t selEnd = -2) {
        try {
            // -2 means the whole tune and gives the last sample index, total() - 1; any other
            // value, such as 10, is passed on as the selection's end. Only runtime_error is turned
            // into text; anything else thrown, such as the store's C string, passes through.
            plugin.ProcessAudio(tune.audio, 0, selEnd == -2 ? tune.audio.total() - 1 : selEnd, fileName, options,
                                opener);
        } catch (const std::runtime_error& failure) {
            return QString::fromUtf8(failure.what());
        }
        return {};
    }
    // The GS data of the tune, made by the engine directly.
    std::unique_ptr<hfguess> TuneGS() {
        // The tune's audio is lent to a source slot and an hdoc_gs target is requested. The
        // target's object is then released and cast, so the returned pointer owns the GS data.
        hslot audio;
        hslot gs;
        audio.lend(tune.audio);
        gs.type = hdoc_gs;
        hprocess().convert(audio, gs, settings);
        return std::unique_ptr<hfguess>(static_cast<hfguess*>(gs.release()));
    }

    TuneAudio tune;
    AlgorithmData settings;
    FakePluginStore store;
    // Declared after store and settings, which it takes by reference, so both exist when it is
    // constructed.
    TProcessorPlugin plugin{store, settings};
    RecordingOpener opener;
    TiLongOperationForm form;
    MessageLog messages;
    // Its first folder's name is Latin-1, no UTF-8.
    const QString fileName = FileNameFromBytes("/m\xfcsic/recordings of the second evening/piano/tune.wav");
};

}  // namespace

TEST_F(ProcessorPluginTest, EachPairOfOptionsOpensItsResultsTheGSWindowFirst) {
    struct Case {
        bool makeGs;
        bool noMidi;
        QStringList opened;
    };
    // MakeGs alone decides whether a GS window opens. MIDI opens unless both MakeGs and NoMidi are
    // set, and GS comes before MIDI when both open.
    const Case cases[] = {
        {false, false, {"MIDI tune"}},
        {false, true, {"MIDI tune"}},
        {true, false, {"GS tune", "MIDI tune"}},
        {true, true, {"GS tune"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MakeGs " << c.makeGs << ", NoMidi " << c.noMidi);
        // The opener is shared by all four runs, so each run starts from empty records.
        opener.opened.clear();
        opener.gs.clear();
        opener.midi.clear();
        EXPECT_TRUE(ProcessTune(Options(c.makeGs, c.noMidi)).isEmpty());
        EXPECT_EQ(opener.opened, c.opened);
        for (const auto& gs : opener.gs) EXPECT_GT(gs->count, 0);
        for (const auto& midi : opener.midi) EXPECT_GT(ImageBytes(*midi).size(), 14u);
        // Nothing stays behind in the slots, and the window's audio is its own.
        EXPECT_EQ(plugin.SourceSlot.object, nullptr);
        EXPECT_EQ(plugin.TargetSlot.object, nullptr);
        EXPECT_EQ(plugin.GSSlot.object, nullptr);
        EXPECT_TRUE(tune.audio.opened());
        EXPECT_TRUE(messages.shown.empty());
    }
    // One commit per run: four cases give four CollectAll calls.
    EXPECT_EQ(store.collected, 4);
    EXPECT_FALSE(static_cast<bool>(process_tick_hook));
}

// Only "/" separates folders: a ":" or a "\" is part of the name shown.
TEST_F(ProcessorPluginTest, TheResultsAreNamedAfterTheWholeFileNamePart) {
    // The shown name is the part after the last '/' with its last extension removed, so
    // '/m/c:dir\\tune.take.wav' gives 'c:dir\\tune.take'.
    plugin.ProcessAudio(tune.audio, 0, tune.audio.total() - 1, QStringLiteral("/m/c:dir\\tune.take.wav"),
                        Options(true, false), opener);
    EXPECT_EQ(opener.opened, (QStringList{"GS c:dir\\tune.take", "MIDI c:dir\\tune.take"}));
}

TEST_F(ProcessorPluginTest, TheRunShowsProcessingWithTheShortPathAndCancelOpensNothing) {
    StageGate gate;
    QString caption;
    QString description;
    // Queued on the form, this runs once the event loop turns inside ProcessAudio. It waits until
    // the gate is reached, reads what the form shows, clicks Cancel, and only then opens the gate
    // so the work goes on.
    QTimer::singleShot(0, &form, [&] {
        gate.waitUntilReached();
        caption = form.windowTitle();
        description = form.LDescription->text();
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        gate.open();
    });
    EXPECT_EQ(ProcessTune(Options(true, false)), QStringLiteral("The operation was canceled by user."));
    EXPECT_EQ(caption, QStringLiteral("Processing..."));
    // The description is the shown form of the file name fitted to 50 characters, so it is not the
    // raw file name.
    EXPECT_EQ(description, FitPathToWidth(ShownFileName(fileName), 50));
    EXPECT_TRUE(description.startsWith(QStringLiteral("/m\uFFFDsic/"))) << description.toStdString();
    EXPECT_NE(description, fileName);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(plugin.GSSlot.object, nullptr);
    EXPECT_EQ(plugin.TargetSlot.object, nullptr);
    // A cancelled run keeps no GS result in the plugin and opens no window.
    EXPECT_EQ(plugin.GSResult, nullptr);
    EXPECT_FALSE(static_cast<bool>(process_tick_hook));
    EXPECT_TRUE(tune.audio.opened());
}

TEST_F(ProcessorPluginTest, AFailedRunThrowsTheEnginesTextAndOpensNothing) {
    // A selection ending at sample 10 is too short for the engine, and its runtime_error text
    // comes back through ProcessTune unchanged.
    EXPECT_EQ(ProcessTune(Options(true, true), 10),
              QStringLiteral("Audio block selected for conversion is bad or too short"));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(plugin.TargetSlot.object, nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProcessorPluginTest, AToolWindowThatRefusesItsValuesStopsTheRunBeforeItStarts) {
    store.refusal = "EQ coefficients must be in range 0..1000";
    try {
        // The store throws before any processing starts, so the run ends with the store's C string
        // and the progress form is not left visible.
        plugin.ProcessAudio(tune.audio, 0, -1, fileName, Options(true, false), opener);
        ADD_FAILURE() << "the refusal did not pass on";
    } catch (const char* text) {
        EXPECT_STREQ(text, "EQ coefficients must be in range 0..1000");
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProcessorPluginTest, AGSWindowsDoubleClickOpensTheMIDIThatTheEngineMakesFromItsData) {
    FakeChildHost host;
    const std::string path = tune.dir.file("take.gs");
    ASSERT_EQ(TuneGS()->save(path.c_str()), 0);
    TGSChild child(host, QString::fromStdString(path));
    // The fake host calls this when the child asks to be processed; it hands the last processed
    // window to the plugin.
    host.process = [&] { plugin.Process(*host.processed.back(), opener); };
    child.show();
    // A double click in the GS view makes the child ask the host for processing, which turns its
    // GS data into a MIDI window.
    QTest::mouseDClick(child.View(), Qt::LeftButton);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(opener.opened, QStringList{"MIDI take"});

    hslot source;
    hslot direct;
    source.lend(child.Data());
    direct.type = hdoc_midi;
    hprocess().convert(source, direct, settings);
    // The same data converted directly by the engine must give byte-identical MIDI.
    EXPECT_EQ(ImageBytes(*opener.midi[0]), ImageBytes(*direct.mid()));
    // The plugin records that it ran GS to MIDI, but holds the child's data only for the run: the
    // source slot is empty and the child still has its data.
    EXPECT_EQ(plugin.Mode, cmGSToMIDI);
    EXPECT_EQ(plugin.SourceSlot.object, nullptr);
    EXPECT_GT(child.Data().count, 0);
    EXPECT_EQ(store.collected, 1);
}

// Go ! from a GS window recognises the GS file: the progress window shows
// that file's path, not a recording's.
TEST_F(ProcessorPluginTest, AGSWindowsRunShowsTheGSFilesPath) {
    FakeChildHost host;
    const QString path = QString::fromStdString(tune.dir.file("take.gs"));
    ASSERT_EQ(TuneGS()->save(path.toStdString().c_str()), 0);
    TGSChild child(host, path);
    plugin.Process(child, opener);
    EXPECT_EQ(opener.opened, QStringList{"MIDI take"});
    EXPECT_EQ(form.LDescription->text(), FitPathToWidth(ShownFileName(path), 50));
}

TEST_F(ProcessorPluginTest, AnyOtherWindowOnlyHasTheToolWindowsCommitted) {
    FakeChildHost host;
    // A MIDI child is neither audio nor GS, so processing it only commits the tool windows and
    // shows no progress.
    TGenMDIChild child(host, ckMIDI);
    plugin.Process(child, opener);
    EXPECT_EQ(store.collected, 1);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProcessorPluginTest, AWindowThatFailsToOpenSaysSoUnderItsCaptionAndTheOtherStillOpens) {
    // The GS window throws a value of no known type, which is reported as 'Unknown Error'. The
    // MIDI window throws a C string, whose text is shown as it is. Neither failure stops the other
    // window from opening or fails the run.
    opener.gsFailure = [] { throw 7; };
    opener.midiFailure = [] { throw "MIDI file too short"; };
    EXPECT_TRUE(ProcessTune(Options(true, false)).isEmpty());
    EXPECT_EQ(opener.opened, (QStringList{"GS tune", "MIDI tune"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], std::make_pair(QStringLiteral("GS Window Error"), QStringLiteral("Unknown Error")));
    EXPECT_EQ(messages.shown[1],
              std::make_pair(QStringLiteral("MIDI Window Error"), QStringLiteral("MIDI file too short")));
}

TEST_F(ProcessorPluginTest, TheResultsOpenAsUnsavedWindowsNamedAfterTheSource) {
    VirtualMidiServices devices{{"Virtual MIDI Output"}, 10000};
    ui::WindowRegistry windows;
    TKuvoPlay ticker{windows};
    KuvoMidiOut player{devices.services(), ticker};
    ShellFlags flags;
    FakeChildHost host;
    std::vector<std::unique_ptr<TGenMDIChild>> placed;
    // These are real result windows on virtual MIDI devices. placed collects, in order, each child
    // they hand over to be put on screen.
    TResultWindows results(host, MidiChildServices{player, windows, devices.services(), flags},
                           [&](std::unique_ptr<TGenMDIChild> child) { placed.push_back(std::move(child)); });
    plugin.ProcessAudio(tune.audio, 0, tune.audio.total() - 1, fileName, Options(true, false), results);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->Kind, ckGS);
    EXPECT_EQ(placed[1]->Kind, ckMIDI);
    // An unsaved window is named after the source's base name with its own extension, plus a
    // number after '#'.
    EXPECT_TRUE(placed[0]->DisplayName.startsWith(QStringLiteral("Unsaved \"tune.gs\" #")));
    EXPECT_TRUE(placed[1]->DisplayName.startsWith(QStringLiteral("Unsaved \"tune.mid\" #")));
    EXPECT_EQ(placed[0]->FileName, QStringLiteral("tune.gs"));
    EXPECT_EQ(placed[1]->FileName, QStringLiteral("tune.mid"));
    EXPECT_EQ(placed[0]->Saved, 0);
    EXPECT_EQ(placed[1]->Saved, 0);
    // Only the MIDI window counts towards MidiWindowCount.
    EXPECT_EQ(flags.MidiWindowCount, 1);
    EXPECT_TRUE(messages.shown.empty());
}
