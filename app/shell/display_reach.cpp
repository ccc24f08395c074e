/*
 * Decides before QApplication starts whether any platform Qt would try can show windows. It
 * returns an empty string when one can, and otherwise a one-line message. PlatformArgumentsOf and
 * QtEnvironment let -platform and -display override the environment. NoDisplayReason then builds
 * the platform list, probes X with ProbeXDisplay and Wayland with a plain socket connect, and
 * gathers the faults in order.
 */
#include "app/shell/display_reach.h"

#include "app/shell/x_display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A relative name lives in XDG_RUNTIME_DIR, and without that directory there is nowhere to look. A
// successful connect counts as an answering compositor; the socket is closed at once.
bool waylandDisplayAnswers(const std::string& name, const char* runtimeDir) {
    std::string path = name;
    if (name.front() != '/') {
        if (!runtimeDir || !*runtimeDir) return false;
        path = std::string(runtimeDir) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, hence >=.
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

// The platform names of a QT_QPA_PLATFORM value, in lower case as Qt takes
// them: entries split at ';', each name ending at its first ':' (the
// platform's own arguments follow it).
std::vector<std::string> platformNames(const std::string& chosen) {
    std::vector<std::string> names;
    size_t start = 0;
    // The <= lets a trailing ';' yield a last, empty entry, which is then dropped. For example,
    // "wayland:foo;;XCB" gives wayland and xcb.
    while (start <= chosen.size()) {
        const size_t end = std::min(chosen.find(';', start), chosen.size());
        const std::string entry = chosen.substr(start, end - start);
        // Leading colons are skipped, so ":xcb" names xcb, and an entry made only of colons names
        // nothing.
        const size_t nameStart = entry.find_first_not_of(':');
        if (nameStart != std::string::npos) {
            std::string name = entry.substr(nameStart, entry.find(':', nameStart) - nameStart);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

PlatformArguments PlatformArgumentsOf(int argc, const char* const* argv) {
    PlatformArguments arguments;
    // Only an option with a following value counts; "--platform" is read as "-platform".
    for (int i = 1; i + 1 < argc; ++i) {
        if (!argv[i] || argv[i][0] != '-' || !argv[i + 1]) continue;
        const std::string option = argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (option == "-platform") {
            // The value is stepped over so it is not read as an option.
            arguments.platform = argv[++i];
        } else if (option == "-display") {
            arguments.display = argv[++i];
        }
    }
    return arguments;
}

EnvironmentLookup QtEnvironment(const PlatformArguments& arguments, EnvironmentLookup environment) {
    // The lookup holds arguments by reference, so the PlatformArguments must outlive every use of
    // the lookup.
    return [&arguments, environment = std::move(environment)](const char* name) -> const char* {
        const std::string variable = name;
        if (variable == "QT_QPA_PLATFORM" && arguments.platform) return arguments.platform->c_str();
        if (variable == "DISPLAY" && arguments.display) return arguments.display->c_str();
        return environment(name);
    };
}

std::string NoDisplayReason(const EnvironmentLookup& environment, std::chrono::milliseconds patience) {
    const auto value = [&](const char* name) {
        const char* found = environment(name);
        return std::string(found ? found : "");
    };
    const std::string x = value("DISPLAY");
    const std::string wayland = value("WAYLAND_DISPLAY");
    const bool waylandSession = value("XDG_SESSION_TYPE") == "wayland";
    const std::string chosen = value("QT_QPA_PLATFORM");
    std::vector<std::string> platforms;
    if (!chosen.empty()) {
        platforms = platformNames(chosen);
        // A value made only of separators, such as ";:", yields no name.
        if (platforms.empty()) return oneLine("kuvo: QT_QPA_PLATFORM names no platform (" + chosen + ")");
    } else {
        if (x.empty() && wayland.empty() && !waylandSession)
            return "kuvo: no display to show its windows on (set DISPLAY or WAYLAND_DISPLAY)";
        // Qt takes Wayland first in a Wayland session; the compositor's own
        // X server there may be one that starts only when a client comes.
        if (!wayland.empty() || waylandSession) platforms.emplace_back("wayland");
        // In a Wayland session xcb follows wayland; otherwise it comes first. For example,
        // DISPLAY=:0 and WAYLAND_DISPLAY=wayland-1 outside a Wayland session give xcb, then
        // wayland.
        if (!x.empty()) platforms.insert(waylandSession ? platforms.end() : platforms.begin(), "xcb");
    }
    // Without WAYLAND_DISPLAY, the default name wayland-0 is tried.
    const std::string waylandName = wayland.empty() ? "wayland-0" : wayland;
    // Every fault in the order met; the displays that did not answer share
    // one entry, at the place of the first of them.
    std::vector<std::string> faults;
    std::vector<std::string> unreachable;
    size_t unreachableAt = 0;
    // Remembers where the first unreachable display fell among the faults, so the combined entry
    // can go there.
    const auto cannotReach = [&](const std::string& name) {
        if (unreachable.empty()) unreachableAt = faults.size();
        if (std::find(unreachable.begin(), unreachable.end(), name) == unreachable.end()) unreachable.push_back(name);
    };
    const auto fault = [&](const std::string& text) {
        if (std::find(faults.begin(), faults.end(), text) == faults.end()) faults.push_back(text);
    };
    for (const std::string& platform : platforms) {
        if (platform == "xcb") {
            if (x.empty()) {
                fault("no X display for \"xcb\" (DISPLAY is not set)");
                continue;
            }
            const XDisplayProbe probe = ProbeXDisplay(x, patience);
            // The first platform that can show windows ends the check with no message.
            if (probe.answer == XDisplayAnswer::Accepted) return {};
            if (probe.answer == XDisplayAnswer::Unreachable) {
                cannotReach(x);
            } else if (probe.answer == XDisplayAnswer::Refused) {
                fault("the display " + x + " refused the connection: " + probe.reason);
            } else {
                // Qt would wait there for ever: nothing after it is tried.
                fault("the display " + x + " does not answer");
                break;
            }
        } else if (platform.rfind("wayland", 0) == 0) {
            // WAYLAND_SOCKET hands over an already open connection, so it counts as reachable
            // without a probe.
            if (!value("WAYLAND_SOCKET").empty() || waylandDisplayAnswers(waylandName, environment("XDG_RUNTIME_DIR")))
                return {};
            cannotReach(waylandName);
        } else {
            // Any other platform name, such as offscreen, is not probed and is taken as able to
            // start.
            return {};
        }
    }
    if (!unreachable.empty()) {
        std::string names = unreachable.front();
        for (size_t i = 1; i < unreachable.size(); ++i) names += " or " + unreachable[i];
        // For example, the unreachable :1 and wayland-0 become "cannot reach the display :1 or
        // wayland-0", placed where :1 was met.
        faults.insert(faults.begin() + static_cast<std::ptrdiff_t>(unreachableAt), "cannot reach the display " + names);
    }
    std::string line = "kuvo:";
    for (size_t i = 0; i < faults.size(); ++i) line += (i == 0 ? " " : "; ") + faults[i];
    return oneLine(line);
}
