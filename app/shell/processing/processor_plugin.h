// The recognition command: turns a GS window's data, or a wave window's
// audio and selection, into new GS and MIDI windows, as the general options
// "Make GS files" and "Do not make MIDI files" ask. The conversion runs as a
// long operation under the progress window, whose Cancel reaches the engine
// through its tick hook for the length of the run; the results open through
// the opener handed in, the GS window before the MIDI window.
//
// The source documents stay their windows' own: they are lent to the slots
// for the run only. Each result belongs to its new window; a failed or
// cancelled run frees what it made and opens nothing. Before every run the
// tool windows commit their values (the equalizer's curve into the
// recognition settings). One process-wide instance, GetProcessorPlugin; it
// holds no document between runs. GUI thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "app/tasks/conversion/processor_slots.h"
#include "app/shell/processing/result_opener.h"

class TAllPluginDataIface;
class TGenMDIChild;
class wGenData;

class TProcessorIface {
public:
    // Runs the recognition from the window's document; a failure of the run
    // is thrown as its text (a std::runtime_error) and opens nothing.
    virtual void Process(TGenMDIChild& window, TResultOpener& opener) = 0;

protected:
    ~TProcessorIface() = default;
};

class TProcessorPlugin final : public TProcessorIface, public TProcessorSlots {
public:
    // The tool windows' store, committed before each run, and the recognition
    // settings the run reads.
    TProcessorPlugin(TAllPluginDataIface& pluginStore, const AlgorithmData& settings);

    // A GS window's data to a MIDI window. Any other window only has the tool
    // windows' values committed: the wave window's audio comes through
    // ProcessAudio.
    void Process(TGenMDIChild& window, TResultOpener& opener) override;
    // A wave window's audio, samples selStart .. selEnd, to a GS window, a
    // MIDI window or both; the results are named after `fileName`.
    void ProcessAudio(hwav& audio, int32_t selStart, int32_t selEnd, const QString& fileName,
                      const wGenData& options, TResultOpener& opener);

    // Open one result window named after the source file; every failure ends
    // in a message box under "GS Window Error" or "MIDI Window Error", and
    // one window's failure does not keep the other from opening.
    static void OpenGSResult(const QString& sourceName, std::unique_ptr<hfguess> data, TResultOpener& opener);
    static void OpenMIDIResult(const QString& sourceName, std::unique_ptr<hmid> data, TResultOpener& opener);

private:
    // Runs the slots as set up under the progress window, with the file
    // name's short form as its description, then opens the results.
    void runAndOpen(const QString& fileName, TResultOpener& opener);

    TAllPluginDataIface& pluginStore_;
    const AlgorithmData& settings_;
};

// The program's one processor, bound to the process-wide plugin store and
// recognition settings.
TProcessorPlugin& GetProcessorPlugin();
