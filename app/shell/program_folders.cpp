/*
 * Resolves the program's folders. Shipped files live beside the executable's folder, and temporary
 * files go to the chosen folder when it exists, otherwise to an owner-only folder under the cache
 * directory, which is made on first use.
 */
#include "app/shell/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

QString ShippedFilesDir() {
    // For an executable at /usr/bin/kuvo this gives /usr/share/kuvo.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kuvo"));
}

QString ResolveProgramDir(const QString* stored) { return stored ? *stored : ShippedFilesDir(); }

QString DefaultTempDir() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/Kestrelvandomires/tmp");
    if (!QFileInfo(folder).isDir()) {
        // Failure throws a string literal, not an exception object.
        if (!QDir().mkpath(folder)) throw "Can not create the temporary files folder";
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

QString TempDirFor(const QString& optionsFolder) {
    // Unlike TempDirInForce, which falls back to the default silently, a non-empty setting that is
    // not a folder is reported here.
    if (!optionsFolder.isEmpty() && !QFileInfo(optionsFolder).isDir()) throw "The temporary files folder does not exist";
    return TempDirInForce(optionsFolder);
}

QString TempDirInForce(const QString& optionsFolder) {
    return !optionsFolder.isEmpty() && QFileInfo(optionsFolder).isDir() ? optionsFolder : DefaultTempDir();
}
