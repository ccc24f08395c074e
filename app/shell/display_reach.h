// Why the program has no display to show its windows on, for the one line
// it ends with before Qt starts or when Qt could not start
// (start_failure.h). Only what is sure counts: the displays the environment
// names and whether they answer; where Qt finds its platform plugins is
// Qt's own account. The platforms asked about are those named in
// QT_QPA_PLATFORM ("wayland;xcb" names both), else Wayland for
// WAYLAND_DISPLAY or a Wayland session and X for DISPLAY (Wayland first in
// a Wayland session, as Qt takes them), each in its turn. The X platform
// ("xcb") has its display when the X server of DISPLAY accepts a
// connection (x_display_probe.h): a server that refuses is named with its
// reason, and one that does not answer within the patience ends the
// asking, since Qt would wait for it for ever. A Wayland one ("wayland...")
// has its display when the socket of WAYLAND_DISPLAY accepts a connection
// (in XDG_RUNTIME_DIR, or an absolute path; "wayland-0" when unset), or
// when the compositor handed its client a connected socket
// (WAYLAND_SOCKET). Other platforms are Qt's to account for. Any thread;
// it waits up to the patience for each X display; nothing is kept.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// What the command line tells Qt's platforms, which take it over the
// environment: "-platform NAME" and "-display NAME" (also with two dashes;
// the last one counts).
struct PlatformArguments {
    std::optional<std::string> platform;
    std::optional<std::string> display;
};
PlatformArguments PlatformArgumentsOf(int argc, const char* const* argv);

// The environment as Qt's platforms take it: the command line's platform in
// place of QT_QPA_PLATFORM, its display in place of DISPLAY. `arguments`
// must outlive the lookup.
EnvironmentLookup QtEnvironment(const PlatformArguments& arguments, EnvironmentLookup environment);

// How long a new client waits for an X server's answer before it gives up.
constexpr std::chrono::milliseconds kXDisplayPatience{5000};

// Empty when a display named can be reached (or a platform named before
// any silent X display is none of X and Wayland), else the one line
// (without its line feed) that tells the user why not.
std::string NoDisplayReason(const EnvironmentLookup& environment,
                            std::chrono::milliseconds patience = kXDisplayPatience);
