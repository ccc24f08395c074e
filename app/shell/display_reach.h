// Whether the program has a display to show its windows on, asked before
// the application object is made: Qt aborts with a core dump when no
// platform it can load finds a display, where the program should say so on
// one line and end with 1. The platforms tried are Qt's: those named in
// QT_QPA_PLATFORM ("wayland;xcb" tries both in turn), else Wayland for
// WAYLAND_DISPLAY (or a Wayland session) and X for DISPLAY. A platform counts only when Qt has its
// plugin, and the X platform ("xcb") or a Wayland one ("wayland...") only
// when its display answers: the X server of DISPLAY accepts a connection,
// the socket of WAYLAND_DISPLAY (in XDG_RUNTIME_DIR, or an absolute path;
// "wayland-0" when unset) accepts one. Other platforms are Qt's to run.
#pragma once

#include <functional>
#include <string>

// The value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// Whether Qt has a plugin for the platform of this lower-case name.
using PlatformAvailable = std::function<bool(const std::string& platform)>;

// Empty when a display can be reached, else the one line (without its line
// feed) that tells the user why not.
std::string NoDisplayReason(const EnvironmentLookup& environment, const PlatformAvailable& available);
