#include "app/shell/recent_files.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/shell/main_window_section.h"
#include "app/store/kuvo_reg.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"

namespace {

const std::string kCount = "Recent File Count";

std::string entryName(int index) { return "Recent File " + std::to_string(index + 1); }

}  // namespace

void TRecentFiles::Add(const QString& path) {
    if (path.isEmpty()) return;
    items_.removeAll(path);
    items_.prepend(path);
    while (items_.size() > kCapacity) items_.removeLast();
}

void TRecentFiles::Assign(const QStringList& paths) {
    items_.clear();
    for (const QString& path : paths) {
        if (items_.size() == kCapacity) break;
        if (!path.isEmpty() && !items_.contains(path)) items_.append(path);
    }
}

QString ReopenEntryText(int index, const QString& path) {
    const int number = index + 1;
    // The last digit carries the key, so entry 10 does not share entry 1's.
    QString key = QString::number(number);
    key.insert(key.size() - 1, QLatin1Char('&'));
    QString shown = FitPathToWidth(ShownFileName(path), kReopenEntryWidth);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return key + QLatin1Char(' ') + shown;
}

QStringList ReadRecentFiles(TKuvoReg& reg) {
    // A count out of range, or none, says nothing of the entries: every
    // slot is looked at then.
    const std::optional<int32_t> count = reg.ReadInteger(kMainWindowSection, kCount);
    const int entries = count && *count >= 0 && *count <= TRecentFiles::kCapacity ? *count : TRecentFiles::kCapacity;
    QStringList paths;
    for (int i = 0; i < entries; ++i) {
        const std::optional<std::string> path = reg.ReadString(kMainWindowSection, entryName(i));
        if (path && !path->empty()) paths.append(FileNameFromBytes(QByteArray::fromStdString(*path)));
    }
    return paths;
}

void WriteRecentFiles(TKuvoReg& reg, const QStringList& paths) {
    // One store session for the count and every entry: the file is written
    // once, and a write that fails leaves the list written before whole.
    KuvoRegSession session(reg);
    const int count = static_cast<int>(std::min<qsizetype>(paths.size(), TRecentFiles::kCapacity));
    reg.WriteInteger(kMainWindowSection, kCount, count);
    for (int i = 0; i < count; ++i) reg.WriteString(kMainWindowSection, entryName(i), FileNameBytes(paths[i]).toStdString());
    for (int i = count; i < TRecentFiles::kCapacity; ++i) reg.EraseValue(kMainWindowSection, entryName(i));
    if (const std::string failure = session.Commit(); !failure.empty()) throw ERegistryException(failure);
}
