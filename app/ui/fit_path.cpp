#include "app/ui/fit_path.h"

QString FitPathToWidth(const QString& path, int n) {
    if (path.size() <= n) return path;
    // The engine's split: no drive on Linux, the folder with its last "/",
    // the extension from the name's last dot.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype nameStart = slash + 1;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) dot = path.size();
    const QString drive;
    const QString directory = path.left(nameStart);
    const QString name = path.mid(nameStart, dot - nameStart);
    const QString extension = path.mid(dot);

    if (name.size() > n) return name.left(n - 1) + QLatin1Char('+');
    if (name.size() + extension.size() > n) return name;
    const QString full = name + extension;
    const qsizetype b = n - (full.size() + drive.size() + 5);
    const QString dots = QStringLiteral("...");
    if (b < 1) return drive + dots + full;
    return drive + directory.left(b - b / 2) + dots + directory.right(b / 2) + full;
}
