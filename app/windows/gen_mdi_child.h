// The common base of the document windows in the main window's workspace:
// the window's kind, whether its document needs saving, its file name and
// display name, and the file's entry in the recent-files list when the
// window goes away. What every kind does alike is done here once: notices
// reach the kind's handler guarded; a window closes restored (never
// minimised) and is freed; the names of an opened file and of an unsaved
// result ("Unsaved "<name>.<ext>" #n", numbered per kind); and the
// player buttons of the windows that play.
//
// A kind that saves its document hands in its TDocumentSaving: Save then
// writes through the kind's writer, staged, so a failed write leaves any
// earlier file whole and says so under the kind's texts, and an unsaved
// document asks "Save <name> ?" before it closes while the kind's option
// says so (always, for a kind without such an option). Where a name is
// listed or asked about (the Window menu, that question), a long file name
// is cut to kShownNameWidth characters keeping its end with the extension.
//
// What belongs to the main window (the recent-files list, the Save As
// command with its file dialog, the processing command) is reached through
// the host handed in by the constructor. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "app/windows/shell_flags.h"
#include "app/store/gen_data.h"
#include "app/ui/controls.h"
#include "app/ui/form.h"
#include "app/ui/notices.h"
#include "app/windows/player_glyphs.h"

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

// What a kind that saves its document says of it.
struct TDocumentSaving {
    const char* extension;            // of a result's file name, with its dot
    const char* errorCaption;         // the box of a failed write
    const char* failureText;          // the writer refused or the file could not be finished
    uint8_t wGenDataBlock::*askSave;  // the option that asks before an unsaved document closes; null: always asks
    const char* questionNote = "";    // follows "Save <name> ?" in the question
};

// The characters a file's name is cut to in the Window menu and in the
// save question, as in the Reopen list.
constexpr int kShownNameWidth = 50;

class TGenMDIChild : public ui::Form {
public:
    TGenMDIChild(TChildHost& host, TMDIChildKind kind, QWidget* parent = nullptr);
    // A kind whose document is saved through `saving`; null: none.
    TGenMDIChild(TChildHost& host, TMDIChildKind kind, const TDocumentSaving* saving, QWidget* parent = nullptr);
    // A window whose document is saved enters its file in the recent files:
    // after a failed Save As the file it is still in, not the name the
    // window shows.
    ~TGenMDIChild() override;

    // Writes the document to `fileName`, which becomes the window's file
    // name and caption; true when it was written. A kind without a writer:
    // true, nothing written.
    virtual bool Save(const QString& fileName);
    // "Save <name> ?" until answered: true when the window may close.
    bool AskToSave();
    // Whether Save writes the document (the kind handed in its saving).
    bool SavesDocument() const { return saving_ != nullptr; }
    // The caption as the Window menu lists it: its file's name cut to
    // kShownNameWidth characters keeping its end.
    QString ListedCaption() const;

    const TMDIChildKind Kind;
    int32_t Saved = 1;  // 1: nothing unsaved
    QString FileName;
    QString DisplayName;

protected:
    TChildHost& Host() { return host_; }

    // A document read from `fileName`: unsaved until the kind's constructor
    // has read it, so a refused file enters nothing in the recent files.
    void NameOpenedFile(const QString& fileName);
    // A recognition result from the source named `sourceName` (bare name):
    // unsaved, under the next number of its kind.
    void NameResult(const QString& sourceName);
    // The caption := DisplayName.
    void ShowDisplayName();

    // The kind's writer: the document into the file at `path`; true when
    // written. Then, with the write in place, DocumentWritten with the file's
    // name.
    virtual bool WriteDocument(const char* path);
    virtual void DocumentWritten(const QByteArray& fileName);

    // A notice from the window registry; what it throws is shown.
    virtual void onNotice(const PostedMessage& notice);
    // What the kind lets go of when the window closes.
    virtual void onClosing() {}

    // A button of the player bar, square, with its glyph and its hint, that
    // runs `command` when clicked.
    static ui::SpeedButton* PlayerButton(QWidget* parent, const char* name, const char* hint, PlayerGlyph glyph,
                                         std::function<void()> command);
    // Lines `controls` up from the left of `bar`, close together.
    static void LineUp(QWidget* bar, std::initializer_list<QWidget*> controls);
    // Lays the window out as `rows` from the top, close together; the row
    // `stretching` takes the height left over.
    void StackRows(std::initializer_list<QWidget*> rows, const QWidget* stretching);

    bool event(QEvent* event) override;
    bool onCloseQuery() override;
    void onClose(ui::CloseAction& action) final;

private:
    TChildHost& host_;
    const TDocumentSaving* saving_ = nullptr;
    // A saved document's file, after a Save As under FileName failed.
    QString savedFileAfterFailure_;
    // What DisplayName and the caption are made of: a file's shown name and
    // a result's number (0: none). A null path: a name set from outside,
    // used as it is.
    struct ShownName {
        QString path;
        int32_t resultNumber = 0;
        QString text() const;
        QString cutText() const;
    };
    ShownName displayName_;
    ShownName caption_;
};
