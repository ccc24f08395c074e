/*
 * Gives every document window its shared naming, saving and closing behaviour, leaving the kind to
 * supply only its writer, its notice handler and what it lets go of on close. Save sets the name
 * and caption, writes through write_staged and the kind's WriteDocument, then calls
 * DocumentWritten. When a Save As fails it records the earlier file, and the destructor hands that
 * file or FileName to the host's recent files. Closing runs onCloseQuery, which may call AskToSave
 * and through it the host's SaveChildAs, then onClose. The numbers of unsaved results come from
 * one counter per kind, shared by all windows.
 */
#include "app/windows/gen_mdi_child.h"

#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/ui/dialog.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/ui/guard.h"
#include "app/ui/message_box.h"
#include "engine/staged_file.h"

namespace {

constexpr int kPlayerButtonSize = 35;
constexpr QSize kPlayerGlyphSize(24, 24);

// The next number of each kind's unsaved results, by kind.
std::array<int32_t, 4> resultCounters = {1, 1, 1, 1};

}  // namespace

int ModalYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
    ui::MessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                       parent);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return ui::mrYes;
    if (answer == QMessageBox::No) return ui::mrNo;
    // Any other result, such as the box being closed without a button, counts as Cancel.
    return ui::mrCancel;
}

TGenMDIChild::TGenMDIChild(TChildHost& host, TMDIChildKind kind, QWidget* parent)
    : ui::Form(parent), Kind(kind), host_(host) {}

TGenMDIChild::TGenMDIChild(TChildHost& host, TMDIChildKind kind, const TDocumentSaving* saving, QWidget* parent)
    : ui::Form(parent), Kind(kind), host_(host), saving_(saving) {}

TGenMDIChild::~TGenMDIChild() {
    // Saved is 0 for a document never written, so an unsaved result, or a file whose reading
    // threw, enters nothing.
    if (Saved != 0) host_.AddToRecentFiles(savedFileAfterFailure_.isEmpty() ? FileName : savedFileAfterFailure_);
}

bool TGenMDIChild::Save(const QString& fileName) {
    if (saving_ == nullptr) return true;
    const QString previous = FileName;
    // The name and caption change before the write, so a failed write still leaves the window
    // under the new name.
    FileName = fileName;
    caption_ = {ShownFileName(fileName), 0};
    setWindowTitle(caption_.text());
    const QByteArray name = FileNameBytes(fileName);
    const bool written = ui::guarded(QString::fromLatin1(saving_->errorCaption), [&] {
        // The thrown text makes ui::guarded return false; DocumentWritten runs only once the
        // staged write is in place.
        if (!write_staged(name.constData(), [this](const char* path) { return WriteDocument(path); }))
            throw saving_->failureText;
        DocumentWritten(name);
    });
    // Only the first failure after a good save records the file. Saved to a.gs, a failed Save As
    // to b.gs records a.gs, a later failure to c.gs keeps a.gs, and a successful save clears it.
    if (written) {
        Saved = 1;
        savedFileAfterFailure_.clear();
    } else if (Saved != 0 && savedFileAfterFailure_.isEmpty()) {
        // The window takes the name it failed under, the document stays in
        // its file: that file, not the name, goes to the recent files.
        savedFileAfterFailure_ = previous;
    }
    return written;
}

bool TGenMDIChild::WriteDocument(const char*) { return true; }

void TGenMDIChild::DocumentWritten(const QByteArray&) {}

bool TGenMDIChild::AskToSave() {
    // A Yes whose Save As is cancelled or fails asks again; only No, Cancel or a save that
    // succeeds ends the loop.
    for (;;) {
        // A DisplayName set directly, not by the naming below, is asked
        // about as it is.
        const QString name = displayName_.path.isNull() ? DisplayName : displayName_.cutText();
        const QString note = QString::fromLatin1(saving_ ? saving_->questionNote : "");
        const int answer = host_.AskYesNoCancel(QStringLiteral("Unsaved File"),
                                                QStringLiteral("Save ") + name + QStringLiteral(" ?") + note);
        if (answer == ui::mrCancel) return false;
        if (answer == ui::mrNo) return true;
        if (host_.SaveChildAs(*this)) return true;
    }
}

QString TGenMDIChild::ListedCaption() const { return caption_.path.isNull() ? windowTitle() : caption_.cutText(); }

void TGenMDIChild::NameOpenedFile(const QString& fileName) {
    Saved = 0;
    FileName = fileName;
    displayName_ = {ShownFileName(fileName), 0};
    DisplayName = displayName_.text();
}

void TGenMDIChild::NameResult(const QString& sourceName) {
    const QString name = sourceName + QString::fromLatin1(saving_ ? saving_->extension : "");
    // at() throws std::out_of_range for a Kind past the fourth. The counter rises after each
    // result and never goes back, so a number is not reused when its window closes.
    int32_t& counter = resultCounters.at(static_cast<size_t>(Kind));
    Saved = 0;
    FileName = name;
    displayName_ = {ShownFileName(name), counter};
    DisplayName = displayName_.text();
    ++counter;
}

void TGenMDIChild::ShowDisplayName() {
    caption_ = displayName_;
    setWindowTitle(DisplayName);
}

QString TGenMDIChild::ShownName::text() const {
    // With path P and number 1 this gives Unsaved "P" #1.
    if (resultNumber == 0) return path;
    return QStringLiteral("Unsaved \"") + path + QStringLiteral("\" #") + QString::number(resultNumber);
}

QString TGenMDIChild::ShownName::cutText() const {
    // Only the path is cut, so the result number always stays whole.
    return ShownName{FitPathKeepingItsEnd(path, kShownNameWidth), resultNumber}.text();
}

void TGenMDIChild::onNotice(const PostedMessage&) {}

ui::SpeedButton* TGenMDIChild::PlayerButton(QWidget* parent, const char* name, const char* hint, PlayerGlyph glyph,
                                            std::function<void()> command) {
    auto* button = new ui::SpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setStatusTip(QString::fromLatin1(hint));
    button->setFixedSize(kPlayerButtonSize, kPlayerButtonSize);
    button->setIcon(PlayerGlyphIcon(glyph, kPlayerGlyphSize));
    button->setIconSize(kPlayerGlyphSize);
    button->onClick = std::move(command);
    return button;
}

void TGenMDIChild::LineUp(QWidget* bar, std::initializer_list<QWidget*> controls) {
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* control : controls) layout->addWidget(control);
    layout->addStretch();
}

void TGenMDIChild::StackRows(std::initializer_list<QWidget*> rows, const QWidget* stretching) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the row equal to `stretching` gets stretch factor 1.
    for (QWidget* row : rows) layout->addWidget(row, row == stretching ? 1 : 0);
}

bool TGenMDIChild::event(QEvent* event) {
    // Notices are consumed here and never reach ui::Form::event.
    if (const auto* notice = ui::NoticeEvent::from(event)) {
        ui::guarded([&] { onNotice(notice->notice); });
        return true;
    }
    return ui::Form::event(event);
}

bool TGenMDIChild::onCloseQuery() {
    if (saving_ == nullptr || Saved != 0) return true;
    // When the kind's option is 0 in the settings block, the unsaved document closes without
    // asking.
    if (saving_->askSave != nullptr && GetGenData().Block.*(saving_->askSave) == 0) return true;
    return AskToSave();
}

void TGenMDIChild::onClose(ui::CloseAction& action) {
    // A minimised sub-window is restored first, so the window does not close minimised.
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && window->isMinimized())
        window->showNormal();
    onClosing();
    action = ui::CloseAction::Free;
}
