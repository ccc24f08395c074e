#include "app/shell/file_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <optional>
#include <string>

#include "app/shell/file_system_questions.h"
#include "app/ui/file_name_bytes.h"
#include "engine/final_target.h"

const char* const kOpenDialogFilter =
    "WAV, MP3 & CDA files (*.wav, *.mp3, *.cda)|*.wav;*.mp3;*.cda|"
    "MPEG files (*.mp1, *.mp2, *.mp3, *.mpp)|*.mp1;*.mp2;*.mp3;*.mpp|"
    "MIDI files (*.mid)|*.mid|GS files (*.gs)|*.gs|All files (*.*)|*.*";
const char* const kSaveMIDIDlgFilter = "Midi Files (*.mid)|*.mid|All Files (*.*)|*.*";
const char* const kSaveGSDlgFilter = "GS Files (*.gs)|*.gs|All Files (*.*)|*.*";
const char* const kSaveRecordingDlgFilter = "PCM Wave Files|*.wav";

namespace {

QString withoutPatternList(const QString& description) {
    QString text = description.trimmed();
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0) text = text.left(open).trimmed();
    }
    return text;
}

// Qt's dialog asks before it replaces a file only when QFileInfo sees the
// file, and QFileInfo cannot take a name whose bytes are not UTF-8: a
// Latin-1 "caf\xe9.gs" proposed as the window's name went back to its own
// bytes and was replaced unasked. This dialog asks itself, of every name
// the file system holds under the chosen bytes, with Qt's own question; a
// folder is left to Qt, which opens it.
class FileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && chosen.size() == 1 && !mayReplace(chosen.front())) return;
        QFileDialog::accept();
    }

private:
    bool mayReplace(const QString& name) {
        if (NamesFolder(name)) return true;
        // A save through a link replaces the file the link names; one that
        // may not be followed replaces nothing, and the save says so.
        const std::optional<std::string> replaced = final_target_of(FileNameBytes(name).toStdString());
        if (!replaced || !NamesAnything(FileNameFromBytes(QByteArray::fromStdString(*replaced)))) return true;
        const QString shown = ShownFileName(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
        return QMessageBox::warning(this, windowTitle(),
                                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(shown),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
};

FileDialogRequest saveRequest(const QString& fileName, const char* filter, const char* extension) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = QStringLiteral("Save As");
    request.fileName = fileName;
    request.filter = QtFileFilter(QString::fromLatin1(filter));
    request.extension = QString::fromLatin1(extension);
    return request;
}

}  // namespace

QString QtFileFilter(const QString& classLibraryFilter) {
    const QStringList parts = classLibraryFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        QStringList upper;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed == QStringLiteral("*.*") || trimmed == QStringLiteral("*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << trimmed;
            if (trimmed.toUpper() != trimmed) upper << trimmed.toUpper();
        }
        filters << withoutPatternList(parts[i]) + QStringLiteral(" (") + (patterns + upper).join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& name, const QString& extension) {
    if (extension.isEmpty() || name.isEmpty()) return name;
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty() || last.contains(QLatin1Char('.'))) return name;
    return name + QLatin1Char('.') + extension;
}

FileDialogRequest OpenDialogRequest(const QString& fileName) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.caption = QStringLiteral("Open");
    request.fileName = fileName;
    request.filter = QtFileFilter(QString::fromLatin1(kOpenDialogFilter));
    request.extension = QStringLiteral("wav");
    return request;
}

FileDialogRequest SaveMIDIDlgRequest(const QString& fileName) {
    return saveRequest(fileName, kSaveMIDIDlgFilter, "mid");
}

FileDialogRequest SaveGSDlgRequest(const QString& fileName) { return saveRequest(fileName, kSaveGSDlgFilter, "gs"); }

FileDialogRequest SaveRecordingDlgRequest(const QString& fileName) {
    return saveRequest(fileName, kSaveRecordingDlgFilter, "wav");
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
    FileDialog dialog(parent, request.caption, QString(), request.filter);
    const bool saving = request.mode == FileDialogRequest::Mode::Save;
    // The question is the dialog's own (above), asked once; a desktop's
    // native dialog would pass it by.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.extension);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}
