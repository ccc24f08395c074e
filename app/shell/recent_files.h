// The recent files of File > Reopen: at most ten paths, the newest first; a
// path entered again moves to the top. Kept in the store's "MainWindow" key
// as "Recent File Count" (32-bit) and the strings "Recent File 1" (the
// newest) to "Recent File <count>". Reading skips only what is damaged: an
// entry missing, empty or of another type is left out and the others kept;
// a count missing, of another type or out of 0..10 reads every entry from
// "Recent File 1" to "Recent File 10" that is there. The strings hold the
// names' bytes as they are, so a name that is not UTF-8 comes back whole.
// GUI thread only.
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

// The Reopen menu's text for the entry `index` (0 the newest): its access
// key ("&1" to "&9", then "1&0") and the path cut as captions are, to at most
// kReopenEntryWidth characters (the name kept whole where it fits, with both
// ends of its folder), each byte that is not UTF-8 shown as U+FFFD and each
// "&" doubled.
constexpr int kReopenEntryWidth = 50;
QString ReopenEntryText(int index, const QString& path);

QStringList ReadRecentFiles(TKuvoReg& reg);
// Writes the list and erases the entries of a longer list written before, in
// a store session of its own (inside an open one, as part of that): the file
// is written once, or not at all and ERegistryException thrown.
void WriteRecentFiles(TKuvoReg& reg, const QStringList& paths);
