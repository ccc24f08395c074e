// Where the recognition command puts its results: a new document window for
// GS data and one for a MIDI image, each owning what it is given from then
// on. The main window implements it (TResultWindows does the work); tests
// hand in their own. A failure is thrown as the window's text. GUI thread.
#pragma once

#include <QString>
#include <memory>

class hfguess;
class hmid;

class TResultOpener {
public:
    // `sourceName` is the source file's bare name, without folder and
    // extension, which the window names its unsaved document after.
    virtual void OpenGSWindow(const QString& sourceName, std::unique_ptr<hfguess> data) = 0;
    virtual void OpenMIDIWindow(const QString& sourceName, std::unique_ptr<hmid> data) = 0;

protected:
    ~TResultOpener() = default;
};
