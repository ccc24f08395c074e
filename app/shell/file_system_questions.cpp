/*
 * Every question turns the name into its bytes and asks stat, symbolic links followed; a name
 * whose bytes are empty names nothing. The absolute name is built from getcwd's bytes, so neither
 * part loses a byte.
 */
#include "app/shell/file_system_questions.h"

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/ui/file_name_bytes.h"

namespace {

bool statOfName(const QString& name, struct stat& status) {
    const QByteArray bytes = FileNameBytes(name);
    return !bytes.isEmpty() && ::stat(bytes.constData(), &status) == 0;
}

}  // namespace

QString AbsoluteFileName(const QString& name) {
    // An absolute name is only cleaned; with the folder "/home/x", "b/../c" becomes "/home/x/c"
    // below.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return name.isEmpty() ? name : QDir::cleanPath(name);
    // getcwd with no buffer allocates one of the needed size, which the unique_ptr frees.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    // When getcwd fails, Qt's own current path stands in.
    if (!folder) return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + name);
    return QDir::cleanPath(FileNameFromBytes(QByteArray(folder.get())) + QLatin1Char('/') + name);
}

bool NamesRegularFile(const QString& name) {
    struct stat status {};
    return statOfName(name, status) && S_ISREG(status.st_mode);
}

bool NamesAnything(const QString& name) {
    struct stat status {};
    return statOfName(name, status);
}

bool NamesFolder(const QString& name) {
    struct stat status {};
    return statOfName(name, status) && S_ISDIR(status.st_mode);
}
