// The platforms Qt can load, found where Qt looks for them before the
// application object exists: the folder of QT_QPA_PLATFORM_PLUGIN_PATH (or
// of the command line's -platformpluginpath), the "platforms" folder under
// each entry of QT_PLUGIN_PATH and under Qt's own plugin folder. Each plugin
// file names its platforms in its metadata, which is read without loading
// the plugin. Also the command line's choice of platform, which Qt takes
// over QT_QPA_PLATFORM. Any thread; nothing is kept.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

// What the command line tells Qt: "-platform NAME" and
// "-platformpluginpath FOLDER" (also with two dashes; the last one counts).
struct PlatformArguments {
    std::optional<std::string> platform;
    std::optional<std::string> pluginPath;
};
PlatformArguments PlatformArgumentsOf(int argc, const char* const* argv);

// The folders in the order Qt searches them; either value may be null.
std::vector<std::string> PlatformPluginFolders(const char* platformPluginPath, const char* pluginPath);
// The platform names, in lower case, that the plugins in `folders` provide.
std::set<std::string> PlatformPluginNames(const std::vector<std::string>& folders);
