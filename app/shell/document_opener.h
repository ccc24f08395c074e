// Opens files in the document windows of their kinds: a MIDI or a GS file in
// a window of its own at the size it makes itself, audio in the one wave
// window (after the reload question while one is open, and through a
// temporary WAV file when the options expand its kind, the source entered in
// the recent files). The expansion reads the source through a reader from
// the factory handed in, so a test can hold the copy where it wants it. A
// failure to open ends in one message box "Error opening file", after the
// hourglass. GUI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/tasks/file_kind.h"
#include "app/windows/midi_child.h"
#include "app/windows/wave_child.h"

class TChildHost;
class TGenMDIChild;
class TWaveReader;
class hfile;
namespace ui {
class MdiArea;
}

// Makes the reader each expansion reads its source with.
using WaveReaderFactory = std::function<std::unique_ptr<TWaveReader>()>;

// The plain reader of audio files.
std::unique_ptr<TWaveReader> MakeWaveReader();

struct DocumentOpenerServices {
    TChildHost& host;            // the windows' host; it keeps the recent files
    ui::MdiArea& workspace;      // where the windows open
    MidiChildServices midi;      // what the MIDI windows work with
    WaveChildServices wave;      // what the wave window works with
    // "Open Another Wave": ui::mrOk replaces the open wave window.
    std::function<int()> askReloadWave;
    WaveReaderFactory waveReaders;
};

class TDocumentOpener {
public:
    explicit TDocumentOpener(DocumentOpenerServices services) : services_(std::move(services)) {}

    // Opens the file in a document window of its kind, under the hourglass.
    // The file object goes with the call.
    void OpenFile(std::unique_ptr<hfile> file);
    void OpenFileByName(const QString& path);
    // Opens each argument that names a regular file, in order, skipping
    // audio while a wave window is open (so only the first audio file
    // opens, without the reload question).
    void OpenFiles(const QStringList& arguments);
    // A finished recording in the wave window, after the reload question,
    // under the hourglass; true when the wave window took `file`, false
    // (after any message box) leaves it with the caller. A temporary
    // recording asks before its window closes (WaveSource::Recording).
    bool OpenRecording(std::unique_ptr<hfile>& file);
    // Puts a document window into the workspace at the size it made itself:
    // tiling moves it, never stretches it.
    void AddFixedChild(std::unique_ptr<TGenMDIChild> child);
    const MidiChildServices& MidiServices() const { return services_.midi; }

private:
    // The audio file in the one wave window, after the reload question, the
    // open window's own close question and any expansion; true when a wave
    // window took `file`.
    bool openWaveFile(std::unique_ptr<hfile>& file, const TFileKind& kind, WaveSource source);

    DocumentOpenerServices services_;
};
