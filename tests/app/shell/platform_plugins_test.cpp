/*
 * Tests three functions that decide which Qt platform plugin the program can use: the folders
 * searched for plugins, the plugin names found in those folders, and the platform options read
 * from the command line. Qt's own installed platforms folder is both the expected last search
 * entry and the source of a real plugin, which is copied under a misleading file name.
 */
#include "app/shell/platform_plugins.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

namespace {

// Qt's installed platforms folder: every expected folder list ends with it, and the offscreen
// plugin copied below comes from here.
const QString kQtPlatforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");

}  // namespace

TEST(PlatformPlugins, AreSoughtInTheEnvironmentsFoldersBeforeQtsOwn) {
    const std::string own = kQtPlatforms.toStdString();
    EXPECT_EQ(PlatformPluginFolders(nullptr, nullptr), std::vector<std::string>({own}));
    EXPECT_EQ(PlatformPluginFolders("", ""), std::vector<std::string>({own}));
    // The first argument is taken whole as one folder. The second is split on ':' with the empty
    // piece dropped, and each piece gets '/platforms' appended.
    EXPECT_EQ(PlatformPluginFolders("/opt/qpa", "/opt/one::/opt/two"),
              std::vector<std::string>({"/opt/qpa", "/opt/one/platforms", "/opt/two/platforms", own}));
}

TEST(PlatformPlugins, AreNamedByTheirOwnMetadataAndNotByTheirFileNames) {
    QTemporaryDir folder;
    // The offscreen plugin copied under a wayland file name must still be reported as offscreen,
    // and the text file named libqxcb.so must not be reported at all.
    ASSERT_TRUE(QFile::copy(kQtPlatforms + QStringLiteral("/libqoffscreen.so"), folder.filePath(QStringLiteral("libqwayland-generic.so"))));
    QFile notAPlugin(folder.filePath(QStringLiteral("libqxcb.so")));
    ASSERT_TRUE(notAPlugin.open(QIODevice::WriteOnly));
    notAPlugin.write("not a library");
    notAPlugin.close();
    EXPECT_EQ(PlatformPluginNames({folder.path().toStdString()}), std::set<std::string>({"offscreen"}));
    // A folder that does not exist gives an empty set rather than a failure.
    EXPECT_EQ(PlatformPluginNames({folder.filePath(QStringLiteral("missing")).toStdString()}), std::set<std::string>());
    const std::set<std::string> installed = PlatformPluginNames({kQtPlatforms.toStdString()});
    EXPECT_EQ(installed.count("xcb"), 1u);
    EXPECT_EQ(installed.count("offscreen"), 1u);
}

TEST(PlatformPlugins, TheCommandLinesChoicesAreTakenAsQtTakesThem) {
    const auto of = [](std::vector<const char*> argv) {
        return PlatformArgumentsOf(static_cast<int>(argv.size()), argv.data());
    };
    const auto none = of({"kuvo", "song.wav"});
    EXPECT_FALSE(none.platform);
    EXPECT_FALSE(none.pluginPath);
    EXPECT_EQ(of({"kuvo", "-platform", "offscreen", "song.wav"}).platform, "offscreen");
    // --platform is taken like -platform, and its value is kept whole, semicolon included.
    EXPECT_EQ(of({"kuvo", "--platform", "wayland;xcb"}).platform, "wayland;xcb");
    // A repeated -platform takes the last value. A -platform with nothing after it, an option
    // without a dash, or one in argv[0] gives no choice.
    EXPECT_EQ(of({"kuvo", "-platform", "xcb", "-platform", "wayland"}).platform, "wayland");
    EXPECT_FALSE(of({"kuvo", "-platform"}).platform);
    EXPECT_FALSE(of({"kuvo", "platform", "xcb"}).platform);
    EXPECT_FALSE(of({"-platform", "xcb"}).platform);  // the program's own name is no option
    EXPECT_EQ(of({"kuvo", "-platformpluginpath", "/opt/qpa"}).pluginPath, "/opt/qpa");
}
