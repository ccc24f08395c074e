#include "app/ui/fit_path.h"

namespace {

// The engine's split: no drive on Linux, the folder with its last "/", the
// extension from the name's last dot.
struct SplitPath {
    QString directory;
    QString name;
    QString extension;
};

SplitPath splitPath(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) dot = path.size();
    return {path.left(nameStart), path.mid(nameStart, dot - nameStart), path.mid(dot)};
}

// `text`'s first keep - keep / 2 and last keep / 2 characters around "...".
QString keepBothEnds(const QString& text, qsizetype keep) {
    return text.left(keep - keep / 2) + QStringLiteral("...") + text.right(keep / 2);
}

}  // namespace

QString FitPathToWidth(const QString& path, int n) {
    if (path.size() <= n) return path;
    const QString drive;
    const SplitPath split = splitPath(path);
    if (split.name.size() > n) return split.name.left(n - 1) + QLatin1Char('+');
    if (split.name.size() + split.extension.size() > n) return split.name;
    const QString full = split.name + split.extension;
    const qsizetype b = n - (full.size() + drive.size() + 5);
    if (b < 1) return drive + QStringLiteral("...") + full;
    return drive + keepBothEnds(split.directory, b) + full;
}

QString FitPathKeepingItsEnd(const QString& path, int n) {
    if (path.size() <= n) return path;
    const SplitPath split = splitPath(path);
    const QString full = split.name + split.extension;
    if (full.size() <= n) return FitPathToWidth(path, n);
    return keepBothEnds(full, n - 3);
}
