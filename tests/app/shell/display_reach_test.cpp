#include "app/shell/display_reach.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An X display number no server holds: no lock file of a server for it.
std::string freeXDisplay() {
    int number = 3917;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) ++number;
    return ":" + std::to_string(number);
}

// A Unix socket that accepts connections for as long as it lives.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(fd_, 4) == 0;
    }
    ~ListeningSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

// Qt's plugins of a usual desktop install.
const std::set<std::string> kDesktopPlatforms = {"xcb", "wayland", "wayland-egl", "offscreen"};

std::string reasonWith(const std::map<std::string, std::string>& values,
                       const std::set<std::string>& platforms = kDesktopPlatforms) {
    return NoDisplayReason(
        [&](const char* name) -> const char* {
            const auto found = values.find(name);
            return found == values.end() ? nullptr : found->second.c_str();
        },
        [&](const std::string& platform) { return platforms.count(platform) > 0; });
}

}  // namespace

TEST(DisplayReach, ADisplayThatCannotBeReachedIsOneLineLikeNoDisplayAtAll) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const std::string x = freeXDisplay();
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string reason;
    } cases[] = {
        {"nothing set", {}, "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)"},
        {"both empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)"},
        {"an X display without a server", {{"DISPLAY", x}}, "kuvo: cannot reach the display " + x},
        {"an X display name that does not parse", {{"DISPLAY", "not a display"}},
         "kuvo: cannot reach the display not a display"},
        {"a Wayland display without a socket", {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display wayland-7"},
        {"a Wayland display without a runtime folder", {{"WAYLAND_DISPLAY", "wayland-7"}},
         "kuvo: cannot reach the display wayland-7"},
        {"neither of both", {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display " + x + " or wayland-7"},
        {"a line feed in the name", {{"DISPLAY", ":1\nx"}}, "kuvo: cannot reach the display :1?x"},
        {"a platform chosen for Qt", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", x}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment), c.reason) << c.what;
}

TEST(DisplayReach, AWaylandSocketThatAcceptsIsADisplay) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-3");
    ASSERT_TRUE(compositor.listening());
    const std::string x = freeXDisplay();
    EXPECT_EQ(reasonWith({{"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}}), "");
    EXPECT_EQ(reasonWith({{"WAYLAND_DISPLAY", runtimeDir + "/wayland-3"}}), "");
    EXPECT_EQ(reasonWith({{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}}), "");
}

TEST(DisplayReach, AnAnsweringDisplayWithoutAPlatformQtCanLoadIsOneLine) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-3");
    ASSERT_TRUE(compositor.listening());
    const std::string x = freeXDisplay();
    const std::set<std::string> withoutWayland = {"xcb", "offscreen"};
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::set<std::string> platforms;
        std::string reason;
    } cases[] = {
        {"a Wayland desktop without Qt's Wayland plugin",
         {{"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         withoutWayland,
         "kuvo: no Qt platform plugin \"wayland\" for the display wayland-3"},
        {"Wayland chosen for Qt without its plugin",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         withoutWayland,
         "kuvo: no Qt platform plugin \"wayland\" for the display wayland-3"},
        {"without its plugin and with no X server either",
         {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         withoutWayland,
         "kuvo: cannot reach the display " + x + "; no Qt platform plugin \"wayland\" for the display wayland-3"},
        {"a fallback list of which nothing serves",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-3"},
          {"XDG_RUNTIME_DIR", runtimeDir}},
         withoutWayland,
         "kuvo: no Qt platform plugin \"wayland\" for the display wayland-3; cannot reach the display " + x},
        {"a platform that does not exist", {{"QT_QPA_PLATFORM", "nosuch"}}, kDesktopPlatforms,
         "kuvo: no Qt platform plugin \"nosuch\""},
        {"Wayland chosen with no compositor",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         kDesktopPlatforms, "kuvo: cannot reach the display wayland-7"},
        {"Wayland chosen with the usual name and no compositor",
         {{"QT_QPA_PLATFORM", "wayland-egl"}, {"XDG_RUNTIME_DIR", runtimeDir}}, kDesktopPlatforms,
         "kuvo: cannot reach the display wayland-0"},
        {"X chosen with no server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x}}, kDesktopPlatforms,
         "kuvo: cannot reach the display " + x},
        {"X chosen without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, kDesktopPlatforms,
         "kuvo: no X display for \"xcb\" (DISPLAY is not set)"},
        {"a list of separators only", {{"QT_QPA_PLATFORM", ";:;"}}, kDesktopPlatforms,
         "kuvo: QT_QPA_PLATFORM names no platform (;:;)"},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment, c.platforms), c.reason) << c.what;
}

TEST(DisplayReach, QtsFallbackListIsServedByAnyOfItsPlatformsThatWorks) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-0");
    ASSERT_TRUE(compositor.listening());
    const std::string x = freeXDisplay();
    const std::set<std::string> withoutWayland = {"xcb", "offscreen"};
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::set<std::string> platforms;
    } cases[] = {
        {"X first, then an answering Wayland",
         {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"DISPLAY", x}, {"XDG_RUNTIME_DIR", runtimeDir}}, kDesktopPlatforms},
        {"a missing Wayland plugin, then a platform without a display",
         {{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"XDG_RUNTIME_DIR", runtimeDir}}, withoutWayland},
        {"a name in capitals with arguments of its own",
         {{"QT_QPA_PLATFORM", "Wayland:nodecor"}, {"XDG_RUNTIME_DIR", runtimeDir}}, kDesktopPlatforms},
        {"a Wayland session with its usual display name",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", x}, {"XDG_RUNTIME_DIR", runtimeDir}}, kDesktopPlatforms},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment, c.platforms), "") << c.what;
}
