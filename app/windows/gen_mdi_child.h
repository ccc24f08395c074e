// The common base of the document windows in the main window's workspace:
// the window's kind, whether its document needs saving, its file name and
// display name, a Save the kinds override, the question asked before an
// unsaved document is closed, and the file's entry in the recent-files list
// when the window goes away.
//
// What belongs to the main window (the recent-files list, the Save As
// command with its file dialog, the processing command) is reached through
// the host handed in by the constructor. GUI thread only.
#pragma once

#include <QString>
#include <cstdint>

#include "app/windows/shell_flags.h"
#include "app/ui/form.h"

class TGenMDIChild;

// The main window's side of a document window.
class TChildHost {
public:
    virtual ~TChildHost() = default;
    // Enters a file into the recent-files list.
    virtual void AddToRecentFiles(const QString& fileName) = 0;
    // Asks for a name with the save dialog of the window's kind and saves
    // the window under it; false when the dialog was cancelled or the write
    // failed.
    virtual bool SaveChildAs(TGenMDIChild& child) = 0;
    // Runs the recognition from the window's document.
    virtual void ProcessChild(TGenMDIChild& child) = 0;
    // Asks a Yes / No / Cancel question; answers ui::mrYes, mrNo or mrCancel.
    virtual int AskYesNoCancel(const QString& caption, const QString& text) = 0;
    // Shows a text in the status line, as a hint would.
    virtual void ShowHint(const QString& hint) = 0;
};

// The modal Yes / No / Cancel message box, for hosts that show the real one.
int ModalYesNoCancel(QWidget* parent, const QString& caption, const QString& text);

class TGenMDIChild : public ui::Form {
public:
    TGenMDIChild(TChildHost& host, TMDIChildKind kind, QWidget* parent = nullptr);
    // A window whose document is saved enters its file in the recent files.
    ~TGenMDIChild() override;

    // Writes the document to `fileName`; true when it was written.
    virtual bool Save(const QString& fileName);
    // "Save <name> ?" until answered: true when the window may close.
    bool AskToSave();

    const TMDIChildKind Kind;
    int32_t Saved = 1;  // 1: nothing unsaved
    QString FileName;
    QString DisplayName;

protected:
    TChildHost& Host() { return host_; }

private:
    TChildHost& host_;
};
