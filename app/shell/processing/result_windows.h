// The result opener of the main window: makes a GS or MIDI window of the
// result, hosted by the main window, and hands it to the main window to be
// placed in its workspace. A window that refuses its result ("MIDI file too
// short") throws its text and has freed the result. GUI thread.
#pragma once

#include <functional>
#include <memory>

#include "app/shell/processing/result_opener.h"
#include "app/windows/midi_child.h"

class TResultWindows final : public TResultOpener {
public:
    using Place = std::function<void(std::unique_ptr<TGenMDIChild> child)>;

    TResultWindows(TChildHost& host, const MidiChildServices& midiServices, Place place);

    void OpenGSWindow(const QString& sourceName, std::unique_ptr<hfguess> data) override;
    void OpenMIDIWindow(const QString& sourceName, std::unique_ptr<hmid> data) override;

private:
    TChildHost& host_;
    MidiChildServices midiServices_;
    Place place_;
};
