// The main window's file dialogs: what each one asks (its filter, default
// extension and starting name), the filters in the form Qt's dialog reads,
// and the real dialog that answers a request. The main window asks through
// a chooser handed in with its services, so tests answer without a modal
// dialog. GUI thread only.
#pragma once

#include <QString>

class QWidget;

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString fileName;   // where the dialog starts
    QString filter;     // Qt's form, see QtFileFilter
    QString extension;  // the default extension, without its dot
};

// The filters of the main window's dialogs, as the class library writes
// them ("Desc|*.a;*.b|...").
extern const char* const kOpenDialogFilter;
extern const char* const kSaveMIDIDlgFilter;
extern const char* const kSaveGSDlgFilter;
extern const char* const kSaveRecordingDlgFilter;

// "Desc (*.x)|*.a;*.b|..." becomes "Desc (*.a *.b *.A *.B);;...": the
// description's own parenthesised list gives way to the patterns, which
// are listed in upper case too (Linux names are case-sensitive), and "*.*"
// is every file, "*".
QString QtFileFilter(const QString& classLibraryFilter);
// `name` with "." + extension added when its last part has no dot.
QString WithDefaultExtension(const QString& name, const QString& extension);

// The dialog opening a file (which must exist).
FileDialogRequest OpenDialogRequest(const QString& fileName);
// The save dialogs of MIDI and GS windows, starting at the window's name.
FileDialogRequest SaveMIDIDlgRequest(const QString& fileName);
FileDialogRequest SaveGSDlgRequest(const QString& fileName);
// The recorder's save dialog (PCM WAV files), starting at `fileName`.
FileDialogRequest SaveRecordingDlgRequest(const QString& fileName);

// Runs Qt's own dialog for the request, modal over `parent`; the chosen
// name (with the default extension when it had none), or empty when
// cancelled. A save asks Qt's question "<name> already exists. Do you want
// to replace it?" (Yes / No, No the default, under the dialog's caption)
// before it takes a name the file system holds, asked by the name's bytes:
// also one that is not UTF-8, which Qt's dialog itself neither lists nor
// sees. No returns to the dialog.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request);
