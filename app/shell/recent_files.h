// The recent files of File > Reopen: at most ten paths, the newest first; a
// path entered again moves to the top. Kept in the store's "MainWindow" key
// as "Recent File Count" (32-bit) and the strings "Recent File 1" (the
// newest) to "Recent File <count>". A list that is missing or damaged in
// any way (a count out of range, an entry missing, empty or of another
// type) reads as empty. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class TKuvoReg;

class TRecentFiles {
public:
    static constexpr int kCapacity = 10;

    // Puts `path` at the top; an empty path is no file and is left out.
    void Add(const QString& path);
    // The newest first; duplicates and empty names are dropped, and only
    // the first kCapacity are kept.
    void Assign(const QStringList& paths);
    const QStringList& Items() const { return items_; }

private:
    QStringList items_;
};

QStringList ReadRecentFiles(TKuvoReg& reg);
// Writes the list and erases the entries of a longer list written before.
void WriteRecentFiles(TKuvoReg& reg, const QStringList& paths);
