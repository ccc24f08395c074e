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

// Runs Qt's own dialog for the request, modal over `parent`; the chosen
// name (with the default extension when it had none, and only after the
// overwrite question of a save), or empty when cancelled.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request);
