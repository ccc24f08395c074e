/*
 * Builds result windows on the main window's host and passes each one, now owning its data, to the
 * placing callback.
 */
#include "app/shell/processing/result_windows.h"

#include "app/windows/gs_child.h"

TResultWindows::TResultWindows(TChildHost& host, const MidiChildServices& midiServices, Place place)
    : host_(host), midiServices_(midiServices), place_(std::move(place)) {}

void TResultWindows::OpenGSWindow(const QString& sourceName, std::unique_ptr<hfguess> data) {
    // If the constructor throws, the window is never made and place_ is not called.
    place_(std::make_unique<TGSChild>(host_, sourceName, std::move(data)));
}

void TResultWindows::OpenMIDIWindow(const QString& sourceName, std::unique_ptr<hmid> data) {
    place_(std::make_unique<TMIDIChild>(host_, midiServices_, sourceName, std::move(data)));
}
