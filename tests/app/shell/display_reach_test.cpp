/*
 * Checks NoDisplayReason, the start's display check, against environments given as maps. Each mix
 * of DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, XDG_SESSION_TYPE, QT_QPA_PLATFORM and
 * WAYLAND_SOCKET must give either one line saying why no display is reached, or an empty string
 * that leaves the rest to Qt. A listening Unix socket in a temporary runtime folder answers for a
 * compositor, FakeXServer answers for an X server, and a display number with no lock file is one
 * nothing answers on. PlatformArgumentsOf and QtEnvironment are checked for how command-line
 * options override the environment before the same check runs.
 */
#include "app/shell/display_reach.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/app/shell/fake_x_server.h"

namespace {

// An X display number no server holds: no lock file of a server for it.
std::string freeXDisplay() {
    // Starts far up and skips every number that has a lock file, so the display it names is one no
    // started server has claimed.
    int number = 3917;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) ++number;
    return ":" + std::to_string(number);
}

// A Unix socket that accepts connections for as long as it lives.
class ListeningSocket {
public:
    // The socket is opened in the constructor; listening() is true only when socket, bind and
    // listen all succeeded, so the tests assert on it before relying on the socket.
    explicit ListeningSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte fewer than sun_path holds, which keeps the zeroed terminator; a
        // longer path is cut short instead of overflowing.
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(fd_, 4) == 0;
    }
    // Closes only a descriptor that opened; the socket file stays in its folder until
    // QTemporaryDir removes the folder.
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

// Builds an environment that holds only the map's names. A name missing from the map reads as
// null, meaning unset, which differs from a name set to an empty string (the "both empty" case).
// The patience defaults to kXDisplayPatience; the silent-server tests pass 300 ms.
std::string reasonWith(const std::map<std::string, std::string>& values,
                       std::chrono::milliseconds patience = kXDisplayPatience) {
    return NoDisplayReason(
        [&](const char* name) -> const char* {
            const auto found = values.find(name);
            return found == values.end() ? nullptr : found->second.c_str();
        },
        patience);
}

}  // namespace

TEST(DisplayReach, ADisplayThatCannotBeReachedIsOneLineLikeNoDisplayAtAll) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const std::string x = freeXDisplay();
    // With no usable name, the line asks for DISPLAY or WAYLAND_DISPLAY. Otherwise it names each
    // display tried: joined by " or " when both variables are set, or by "; " between the entries
    // of a QT_QPA_PLATFORM list. A line feed in a name shows as "?", and a Wayland session or
    // platform without WAYLAND_DISPLAY tries wayland-0.
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string reason;
    } cases[] = {
        {"nothing set", {}, "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)"},
        {"both empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)"},
        {"an X session without DISPLAY", {{"XDG_SESSION_TYPE", "x11"}},
         "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)"},
        {"an X display without a server", {{"DISPLAY", x}}, "kuvo: cannot reach the display " + x},
        {"an X display name that does not parse", {{"DISPLAY", "not a display"}},
         "kuvo: cannot reach the display not a display"},
        {"a Wayland display without a socket", {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display wayland-7"},
        {"a Wayland display without a runtime folder", {{"WAYLAND_DISPLAY", "wayland-7"}},
         "kuvo: cannot reach the display wayland-7"},
        {"a Wayland session with no compositor on its usual socket",
         {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", runtimeDir}}, "kuvo: cannot reach the display wayland-0"},
        {"neither of both", {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display " + x + " or wayland-7"},
        {"a line feed in the name", {{"DISPLAY", ":1\nx"}}, "kuvo: cannot reach the display :1?x"},
        {"Wayland chosen with no compositor",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display wayland-7"},
        {"Wayland chosen with the usual name and no compositor",
         {{"QT_QPA_PLATFORM", "wayland-egl"}, {"XDG_RUNTIME_DIR", runtimeDir}}, "kuvo: cannot reach the display wayland-0"},
        {"X chosen with no server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x}}, "kuvo: cannot reach the display " + x},
        {"X chosen without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, "kuvo: no X display for \"xcb\" (DISPLAY is not set)"},
        {"a fallback list of which nothing answers",
         {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: no X display for \"xcb\" (DISPLAY is not set); cannot reach the display wayland-0"},
        {"a list of separators only", {{"QT_QPA_PLATFORM", ";:;"}}, "kuvo: QT_QPA_PLATFORM names no platform (;:;)"},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment), c.reason) << c.what;
}

TEST(DisplayReach, AWaylandSocketThatAcceptsIsADisplay) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    // wayland-3 is found either by name under XDG_RUNTIME_DIR or by an absolute path in
    // WAYLAND_DISPLAY, and wayland-0 serves a Wayland session that names no display. Both sockets
    // are declared after runtime, so they close before the folder is removed.
    const ListeningSocket compositor(runtimeDir + "/wayland-3");
    ASSERT_TRUE(compositor.listening());
    const ListeningSocket usual(runtimeDir + "/wayland-0");
    ASSERT_TRUE(usual.listening());
    const std::string x = freeXDisplay();
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
    } cases[] = {
        {"by its name", {{"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"by its path", {{"WAYLAND_DISPLAY", runtimeDir + "/wayland-3"}}},
        {"beside an X display without a server",
         {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-3"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"a Wayland session on its usual socket", {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"a Wayland session on its usual socket beside an X display without a server",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", x}, {"XDG_RUNTIME_DIR", runtimeDir}}},
    };
    // One answering Wayland socket gives an empty reason, even when DISPLAY names an X display
    // with no server.
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment), "") << c.what;
}

// Where Qt's plugins are, and whether one is missing or fails, is Qt's
// account; the program has none of its own there.
TEST(DisplayReach, ADisplayThatAnswersOrAPlatformOfAnotherKindLeavesTheAccountToQt) {
    // Here wayland-0 answers, so "Wayland:nodecor" finds a compositor despite its capital and its
    // arguments. A list passes when any entry answers or needs no display, and an unknown platform
    // or a set WAYLAND_SOCKET also gives an empty reason.
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-0");
    ASSERT_TRUE(compositor.listening());
    const std::string x = freeXDisplay();
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
    } cases[] = {
        {"a platform chosen for Qt that needs no display", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", x}}},
        {"a platform that does not exist", {{"QT_QPA_PLATFORM", "nosuch"}}},
        {"X first, then an answering Wayland",
         {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"DISPLAY", x}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"Wayland without a compositor, then a platform without a display",
         {{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"a name in capitals with arguments of its own",
         {{"QT_QPA_PLATFORM", "Wayland:nodecor"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
        {"a socket the compositor handed over, whatever WAYLAND_DISPLAY says",
         {{"WAYLAND_SOCKET", "5"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}}},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment), "") << c.what;
}

// Options with one or two dashes are both read, argv[0] is skipped, and the last of a repeated
// option wins. An option with nothing after it, or a word without a dash, is ignored, and fields
// stay unset when no option appears.
TEST(DisplayReach, TheCommandLinesChoicesAreTakenAsQtTakesThem) {
    const auto of = [](std::vector<const char*> argv) {
        return PlatformArgumentsOf(static_cast<int>(argv.size()), argv.data());
    };
    const auto none = of({"kuvo", "song.wav"});
    EXPECT_FALSE(none.platform);
    EXPECT_FALSE(none.display);
    EXPECT_EQ(of({"kuvo", "-platform", "offscreen", "song.wav"}).platform, "offscreen");
    EXPECT_EQ(of({"kuvo", "--platform", "wayland;xcb"}).platform, "wayland;xcb");
    EXPECT_EQ(of({"kuvo", "-platform", "xcb", "-platform", "wayland"}).platform, "wayland");
    EXPECT_FALSE(of({"kuvo", "-platform"}).platform);
    EXPECT_FALSE(of({"kuvo", "platform", "xcb"}).platform);
    EXPECT_FALSE(of({"-platform", "xcb"}).platform);  // the program's own name is no option
    EXPECT_EQ(of({"kuvo", "-display", ":5"}).display, ":5");
    EXPECT_EQ(of({"kuvo", "--display", ":6", "song.wav"}).display, ":6");
}

// With empty arguments, DISPLAY from the map is tried. -platform offscreen ends the check with no
// reason, and -display replaces DISPLAY, while names the arguments do not cover, such as
// XDG_SESSION_TYPE, still come from the map.
TEST(DisplayReach, TheCommandLinesChoicesStandInForTheEnvironments) {
    const std::string x = freeXDisplay();
    const std::map<std::string, std::string> values = {{"DISPLAY", x}, {"XDG_SESSION_TYPE", "x11"}};
    const EnvironmentLookup environment = [&](const char* name) -> const char* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    };
    PlatformArguments arguments;
    EXPECT_EQ(NoDisplayReason(QtEnvironment(arguments, environment)), "kuvo: cannot reach the display " + x);
    arguments.platform = "offscreen";
    EXPECT_EQ(NoDisplayReason(QtEnvironment(arguments, environment)), "");
    arguments.platform.reset();
    arguments.display = "not a display";
    EXPECT_EQ(NoDisplayReason(QtEnvironment(arguments, environment)), "kuvo: cannot reach the display not a display");
    EXPECT_STREQ(QtEnvironment(arguments, environment)("XDG_SESSION_TYPE"), "x11");
}

// A refusal is quoted without its reason's trailing line feed, and a server that never answers is
// reported once the patience runs out. Under "xcb;wayland" the silent X server is reported
// although wayland-0 answers; after an unreachable Wayland entry, both reasons are joined by "; ".
TEST(DisplayReach, AnXServerThatRefusesOrDoesNotAnswerIsNamedSo) {
    using namespace std::chrono_literals;
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-0");
    ASSERT_TRUE(compositor.listening());
    const FakeXServer refusing(FakeXServer::Manner::Refuse, "Not on this host\n");
    ASSERT_TRUE(refusing.listening());
    const FakeXServer silent(FakeXServer::Manner::Silent);
    ASSERT_TRUE(silent.listening());
    const std::string no = refusing.display();
    const std::string mute = silent.display();
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string reason;
    } cases[] = {
        {"a refusal with its reason", {{"DISPLAY", no}}, "kuvo: the display " + no + " refused the connection: Not on this host"},
        {"a refusal beside a Wayland display that cannot be reached",
         {{"DISPLAY", no}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: the display " + no + " refused the connection: Not on this host; cannot reach the display wayland-7"},
        {"a silent server", {{"DISPLAY", mute}}, "kuvo: the display " + mute + " does not answer"},
        {"a silent server before an answering Wayland display, where Qt would wait for it",
         {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"DISPLAY", mute}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: the display " + mute + " does not answer"},
        {"a silent server after a Wayland display that cannot be reached",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"DISPLAY", mute},
          {"XDG_RUNTIME_DIR", runtimeDir}},
         "kuvo: cannot reach the display wayland-7; the display " + mute + " does not answer"},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonWith(c.environment, 300ms), c.reason) << c.what;
}

// With XDG_SESSION_TYPE set to wayland, the usual compositor socket is tried before DISPLAY.
// Because that socket answers, the silent X server must count no connection at all.
TEST(DisplayReach, AWaylandSessionAsksItsCompositorBeforeItsXServer) {
    QTemporaryDir runtime;
    const std::string runtimeDir = runtime.path().toStdString();
    const ListeningSocket compositor(runtimeDir + "/wayland-0");
    ASSERT_TRUE(compositor.listening());
    const FakeXServer silent(FakeXServer::Manner::Silent);
    ASSERT_TRUE(silent.listening());
    EXPECT_EQ(reasonWith({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", silent.display()}, {"XDG_RUNTIME_DIR", runtimeDir}},
                         std::chrono::milliseconds(300)),
              "");
    EXPECT_EQ(silent.clients(), 0) << "the X server was asked although the compositor answers";
}
