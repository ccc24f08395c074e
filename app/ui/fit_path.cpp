#include "app/ui/fit_path.h"

#include <algorithm>
#include <vector>

namespace {

// A text seen as its characters: a surrogate pair is one character, every
// other UTF-16 unit (a lone surrogate included, as a kept byte of a file
// name) one of its own, so a cut between two characters never leaves half
// of a pair behind.
class Characters {
public:
    explicit Characters(const QString& text) : text_(text) {
        for (qsizetype at = 0; at < text.size(); ++at) {
            starts_.push_back(at);
            if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ++at;
        }
        starts_.push_back(text.size());
    }

    qsizetype size() const { return static_cast<qsizetype>(starts_.size()) - 1; }
    // The first and the last `count` characters, all of them at most.
    QString left(qsizetype count) const { return text_.left(unitsBefore(count)); }
    QString right(qsizetype count) const { return text_.mid(unitsBefore(size() - count)); }

private:
    qsizetype unitsBefore(qsizetype character) const {
        return starts_[static_cast<size_t>(std::clamp<qsizetype>(character, 0, size()))];
    }

    const QString& text_;
    std::vector<qsizetype> starts_;
};

qsizetype length(const QString& text) { return Characters(text).size(); }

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
    const Characters characters(text);
    return characters.left(keep - keep / 2) + QStringLiteral("...") + characters.right(keep / 2);
}

}  // namespace

QString FitPathToWidth(const QString& path, int n) {
    if (length(path) <= n) return path;
    const QString drive;
    const SplitPath split = splitPath(path);
    const Characters name(split.name);
    if (name.size() > n) return name.left(n - 1) + QLatin1Char('+');
    if (name.size() + length(split.extension) > n) return split.name;
    const QString full = split.name + split.extension;
    const qsizetype b = n - (length(full) + length(drive) + 5);
    if (b < 1) return drive + QStringLiteral("...") + full;
    return drive + keepBothEnds(split.directory, b) + full;
}

QString FitPathKeepingItsEnd(const QString& path, int n) {
    if (length(path) <= n) return path;
    const SplitPath split = splitPath(path);
    const QString full = split.name + split.extension;
    if (length(full) <= n) return FitPathToWidth(path, n);
    return keepBothEnds(full, n - 3);
}
