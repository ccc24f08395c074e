// Why the program has no display to show its windows on, for the one line
// it ends with when Qt could not start (start_failure.h). Only what is sure
// counts: the displays the environment names and whether they answer; where
// Qt finds its platform plugins is Qt's own account. The platforms asked
// about are those named in QT_QPA_PLATFORM ("wayland;xcb" names both), else
// Wayland for WAYLAND_DISPLAY or a Wayland session and X for DISPLAY. The X
// platform ("xcb") has its display when the X server of DISPLAY accepts a
// connection; a Wayland one ("wayland...") when the socket of
// WAYLAND_DISPLAY accepts one (in XDG_RUNTIME_DIR, or an absolute path;
// "wayland-0" when unset), or when the compositor handed its client a
// connected socket (WAYLAND_SOCKET). Other platforms are Qt's to account
// for. Any thread; nothing is kept.
#pragma once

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

// Empty when a display named can be reached (or the platforms named are
// none of X and Wayland), else the one line (without its line feed) that
// tells the user why not.
std::string NoDisplayReason(const EnvironmentLookup& environment);
