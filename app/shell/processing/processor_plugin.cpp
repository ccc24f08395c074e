/*
 * Runs recognition for a window's GS data or a wave window's audio and opens the results. Every
 * entry point first commits the tool windows' values through the plugin store, then clears the
 * inherited slots, lends the source, and calls runAndOpen. That runs the conversion task under the
 * progress window with the cancel hook in place, takes both results out of the slots, and opens
 * those the mode asks for through the opener. A single static instance lives until program exit.
 */
#include "app/shell/processing/processor_plugin.h"


#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/store/shell_globals.h"
#include "app/tasks/conversion/conversion_task.h"
#include "app/tasks/run_long_task.h"
#include "app/tasks/worker/cancel_tick_hook.h"
#include "app/ui/guard.h"
#include "app/windows/gs_child.h"
#include "engine/hfguess.h"
#include "engine/hfile.h"
#include "engine/hmid.h"

namespace {

constexpr int kDescriptionWidth = 50;

// The file's name without folder and extension.
QString bareName(const QString& fileName) {
    hstring drive, directory, name, extension;
    // split_path breaks the name into drive, folder, name and extension; only the name is kept,
    // and a null name gives an empty string.
    split_path(hstring(FileNameBytes(fileName).constData()), drive, directory, name, extension);
    return name.c_str() ? FileNameFromBytes(name.c_str()) : QString();
}

}  // namespace

TProcessorPlugin::TProcessorPlugin(TAllPluginDataIface& pluginStore, const AlgorithmData& settings)
    : pluginStore_(pluginStore), settings_(settings) {}

void TProcessorPlugin::Process(TGenMDIChild& window, TResultOpener& opener) {
    // Commits before the window kind is checked, so a non-GS window still gets its tool values
    // committed.
    pluginStore_.CollectAll();
    // Checking Kind first means the cast is tried only on windows that claim to be GS.
    auto* gsWindow = window.Kind == ckGS ? dynamic_cast<TGSChild*>(&window) : nullptr;
    if (!gsWindow) return;
    // Slots are cleared before lending, so nothing left from an earlier run mixes into this one.
    ClearSlots();
    LendGS(gsWindow->Data());
    runAndOpen(window.FileName, opener);
}

void TProcessorPlugin::ProcessAudio(hwav& audio, int32_t selStart, int32_t selEnd, const QString& fileName,
                                    const wGenData& options, TResultOpener& opener) {
    pluginStore_.CollectAll();
    ClearSlots();
    // The mode comes from the "Make GS files" and "Do not make MIDI files" options.
    LendAudio(audio, selStart, selEnd, AudioConversionMode(options.Block.MakeGs != 0, options.Block.NoMidi != 0));
    runAndOpen(fileName, opener);
}

void TProcessorPlugin::runAndOpen(const QString& fileName, TResultOpener& opener) {
    {
        TConversionTask task(*this, settings_);
        const CancelTickHook cancelThroughTicks;
        RunLongTask(task, QStringLiteral("Processing..."), FitPathToWidth(ShownFileName(fileName), kDescriptionWidth));
    }
    // Both are taken before either window opens, so a window that fails to
    // open leaves nothing in the slots.
    std::unique_ptr<hfguess> gs = TakeGSResult();
    std::unique_ptr<hmid> midi = TakeMIDIResult();
    // A result the mode does not ask for stays in its local pointer and is freed when this
    // function returns.
    if (MakesGSResult(Mode)) OpenGSResult(fileName, std::move(gs), opener);
    if (MakesMIDIResult(Mode)) OpenMIDIResult(fileName, std::move(midi), opener);
}

void TProcessorPlugin::OpenGSResult(const QString& sourceName, std::unique_ptr<hfguess> data, TResultOpener& opener) {
    // A null result returns quietly, without a message box.
    if (!data) return;
    ui::guarded(QStringLiteral("GS Window Error"),
                [&] { opener.OpenGSWindow(bareName(sourceName), std::move(data)); });
}

void TProcessorPlugin::OpenMIDIResult(const QString& sourceName, std::unique_ptr<hmid> data, TResultOpener& opener) {
    if (!data) return;
    ui::guarded(QStringLiteral("MIDI Window Error"),
                [&] { opener.OpenMIDIWindow(bareName(sourceName), std::move(data)); });
}

TProcessorPlugin& GetProcessorPlugin() {
    // Built on first call; later calls return the same object, which lasts until exit.
    static TProcessorPlugin plugin(PluginStore, GetAlgorithmData());
    return plugin;
}
