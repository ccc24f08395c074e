/*
 * Each opening path ends in one of two places: OpenFileByName wraps a path's bytes in an hfile and
 * hands it to OpenFile, and both OpenFile and OpenRecording run their work inside ui::guarded, so
 * a throw (such as "Unknown file type") ends in its message box. Audio of either source goes
 * through openWaveFile, the only place a wave window is made. Every window is built in a
 * unique_ptr, given to the workspace, and only then released.
 */
#include "app/shell/document_opener.h"

#include "app/shell/file_system_questions.h"
#include "app/ui/file_name_bytes.h"
#include "app/windows/shell_flags.h"
#include "app/shell/wait_cursor.h"
#include "app/store/gen_data.h"
#include "app/tasks/expand_to_temp_file.h"
#include "app/ui/dialog.h"
#include "app/ui/guard.h"
#include "app/ui/mdi_area.h"
#include "app/windows/gs_child.h"
#include "audio/wave_reader.h"
#include "engine/hfile.h"

std::unique_ptr<TWaveReader> MakeWaveReader() { return std::make_unique<TWaveReader>(); }

void TDocumentOpener::OpenFileByName(const QString& path) {
    // The path goes by its bytes, so a name that is not UTF-8 reaches the file object unchanged.
    OpenFile(std::make_unique<hfile>(hstring(FileNameBytes(path).constData())));
}

void TDocumentOpener::OpenFile(std::unique_ptr<hfile> file) {
    ui::guarded(QStringLiteral("Error opening file"), [&] {
        // The hourglass ends with the work, before a failure's message box.
        TWaitCursor hourglass;
        const QString path = FileNameFromBytes(file->path().c_str());
        // A folder, a pipe or a device is no document: its reader could
        // wait on a pipe for ever. A missing file is left to the readers.
        if (NamesAnything(path) && !NamesRegularFile(path)) throw "Unknown file type";
        const TFileKind kind = GetFileKind(path);
        switch (kind.Kind) {
        case fkMIDI:
            AddFixedChild(std::make_unique<TMIDIChild>(services_.host, services_.midi, path));
            break;
        case fkGS:
            AddFixedChild(std::make_unique<TGSChild>(services_.host, path));
            break;
        case fkWave:
        case fkMPEG:
        case fkCDAudio:
            openWaveFile(file, kind, WaveSource::File);
            break;
        default:
            throw "Unknown file type";
        }
    });
}

void TDocumentOpener::OpenFiles(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // Anything that is not a regular file is skipped without a word here, where OpenFile would
        // throw for it.
        if (!NamesRegularFile(argument)) continue;
        // The flag is read anew for each argument, not once before the loop.
        if (IsWaveKind(GetFileKind(argument).Kind) && services_.wave.flags.WaveOpen != 0) continue;
        OpenFileByName(argument);
    }
}

bool TDocumentOpener::OpenRecording(std::unique_ptr<hfile>& file) {
    // Stays false when the guarded work throws, since the assignment inside the lambda is then
    // never reached.
    bool opened = false;
    ui::guarded(QStringLiteral("Error opening file"), [&] {
        TWaitCursor hourglass;
        opened = openWaveFile(file, GetFileKind(FileNameFromBytes(file->path().c_str())), WaveSource::Recording);
    });
    return opened;
}

bool TDocumentOpener::openWaveFile(std::unique_ptr<hfile>& file, const TFileKind& kind, WaveSource source) {
    ShellFlags& flags = services_.wave.flags;
    // What is closed is the wave window's parent widget; with no wave window, nothing is.
    const auto closeWaveWindow = [&] {
        if (QWidget* window = flags.WaveWindow ? flags.WaveWindow->parentWidget() : nullptr) window->close();
    };
    if (flags.WaveOpen != 0) {
        // With AskCloseWave at zero the open window closes unasked; otherwise only an answer of
        // ui::mrOk closes it.
        if (GetGenData().Block.AskCloseWave == 0 || services_.askReloadWave() == ui::mrOk) closeWaveWindow();
    }
    // Refused, or a recording in the window kept by its own question's Cancel.
    if (flags.WaveOpen != 0) return false;
    if (ExpandsToTempFile(kind, GetGenData().Block)) {
        // A cancelled expansion opens the part copied so far.
        TExpandedSource expanded = ExpandToTempFile(file->path(), false, services_.waveReaders());
        // The recent files get the source's name, taken before `file` is replaced.
        services_.host.AddToRecentFiles(FileNameFromBytes(file->path().c_str()));
        // From here `file` is the temporary copy, and the source's file object is destroyed.
        file = std::move(expanded.file);
    }
    auto child = std::make_unique<TWaveChild>(services_.host, services_.wave, file, source);
    services_.workspace.showChild(child.get(), ui::ChildBorder::Sizeable, ui::ChildExtent::WholeWindow);
    // Until showChild returns, a throw deletes the child; after it, the pointer is let go without
    // deleting the window.
    child.release();
    return true;
}

void TDocumentOpener::AddFixedChild(std::unique_ptr<TGenMDIChild> child) {
    services_.workspace.showChild(child.get(), ui::ChildBorder::SingleFixed);
    child.release();
}
