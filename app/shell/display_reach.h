// Whether the program has a display to show its windows on, asked before
// the application object is made: Qt aborts with a core dump when its
// platform finds no display, where the program should say so on one line
// and end with 1. When QT_QPA_PLATFORM chooses a platform the choice is
// Qt's; otherwise the X display of DISPLAY counts when its server accepts
// a connection, and the Wayland display of WAYLAND_DISPLAY (a socket in
// XDG_RUNTIME_DIR, or an absolute path) when its socket does.
#pragma once

#include <functional>
#include <string>

// The value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Empty when a display can be reached, else the one line (without its line
// feed) that tells the user why not.
std::string NoDisplayReason(const EnvironmentLookup& environment);
