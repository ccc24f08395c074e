/*
 * Mirrors how Qt picks a platform plugin before the application object exists. The argument scan
 * reads the platform and plugin-path options, the folder builder lists the search folders in Qt's
 * order, and the name scan reads each library's metadata in those folders to collect platform
 * keys. Each function works only on its inputs and returns a new value.
 */
#include "app/shell/platform_plugins.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace {

// The interface every platform plugin of Qt 6 declares.
constexpr auto kPlatformInterface = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

}  // namespace

PlatformArguments PlatformArgumentsOf(int argc, const char* const* argv) {
    PlatformArguments arguments;
    // argv[0] is the program path and is skipped; a value taken by ++i is not scanned again as an
    // option.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || argv[i][0] != '-') continue;
        // Dropping one dash turns "--platform" into "-platform"; for {"app", "--platform", "xcb"}
        // the result's platform is "xcb".
        const std::string option = argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        // A flag with no following value is ignored; a later occurrence overwrites an earlier one.
        if (option == "-platform" && i + 1 < argc && argv[i + 1]) {
            arguments.platform = argv[++i];
        } else if (option == "-platformpluginpath" && i + 1 < argc && argv[i + 1]) {
            arguments.pluginPath = argv[++i];
        }
    }
    return arguments;
}

std::vector<std::string> PlatformPluginFolders(const char* platformPluginPath, const char* pluginPath) {
    std::vector<std::string> folders;
    // An empty QT_QPA_PLATFORM_PLUGIN_PATH counts as unset.
    if (platformPluginPath && *platformPluginPath) folders.emplace_back(platformPluginPath);
    if (pluginPath) {
        // Empty entries are skipped: "/a::/b" yields "/a/platforms" then "/b/platforms".
        for (const QString& entry : QFile::decodeName(pluginPath).split(QDir::listSeparator(), Qt::SkipEmptyParts))
            folders.push_back(QFile::encodeName(entry + QStringLiteral("/platforms")).toStdString());
    }
    folders.push_back(
        QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toStdString());
    return folders;
}

std::set<std::string> PlatformPluginNames(const std::vector<std::string>& folders) {
    std::set<std::string> names;
    for (const std::string& folder : folders) {
        const QDir dir(QFile::decodeName(QByteArray::fromStdString(folder)));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable)) {
            if (!QLibrary::isLibrary(file.fileName())) continue;
            // metaData() reads the embedded JSON without loading the library; files that are not
            // plugins give no matching IID and are skipped.
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(kPlatformInterface)) continue;
            // Keys are lowercased, and the set merges a platform provided by more than one folder.
            for (const QJsonValue& key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                names.insert(key.toString().toLower().toStdString());
        }
    }
    return names;
}
