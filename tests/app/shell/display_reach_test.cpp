#include "app/shell/display_reach.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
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

std::string reasonWith(const std::map<std::string, std::string>& values) {
    return NoDisplayReason([&](const char* name) -> const char* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    });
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
