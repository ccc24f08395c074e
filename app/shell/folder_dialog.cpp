/*
 * Runs a folder-only QFileDialog to its end and gives back its first selected path, empty when
 * cancelled or nothing is selected.
 */
#include "app/shell/folder_dialog.h"

#include <QFileDialog>
#include <QStringList>

QString RunFolderDialog(QWidget* parent, const QString& caption, const QString& folder) {
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}
