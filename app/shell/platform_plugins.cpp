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

std::vector<std::string> PlatformPluginFolders(const char* platformPluginPath, const char* pluginPath) {
    std::vector<std::string> folders;
    if (platformPluginPath && *platformPluginPath) folders.emplace_back(platformPluginPath);
    if (pluginPath) {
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
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(kPlatformInterface)) continue;
            for (const QJsonValue& key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                names.insert(key.toString().toLower().toStdString());
        }
    }
    return names;
}
