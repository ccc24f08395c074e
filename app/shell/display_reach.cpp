#include "app/shell/display_reach.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace {

bool xDisplayAnswers(const std::string& name) {
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    // A failed connection is an object too, and is freed the same way.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool waylandDisplayAnswers(const std::string& name, const char* runtimeDir) {
    std::string path = name;
    if (name.front() != '/') {
        if (!runtimeDir || !*runtimeDir) return false;
        path = std::string(runtimeDir) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

// A value shown on the message's one line.
std::string oneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    return text;
}

}  // namespace

std::string NoDisplayReason(const EnvironmentLookup& environment) {
    const auto value = [&](const char* name) {
        const char* found = environment(name);
        return std::string(found ? found : "");
    };
    if (!value("QT_QPA_PLATFORM").empty()) return {};
    const std::string x = value("DISPLAY");
    const std::string wayland = value("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) return "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)";
    if (!x.empty() && xDisplayAnswers(x)) return {};
    if (!wayland.empty() && waylandDisplayAnswers(wayland, environment("XDG_RUNTIME_DIR"))) return {};
    const std::string names = x.empty() ? wayland : wayland.empty() ? x : x + " or " + wayland;
    return oneLine("kuvo: cannot reach the display " + names);
}
