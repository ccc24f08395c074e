// A std::string as a QString, for comparing the engine's texts with what a
// window shows.
#pragma once

#include <QString>
#include <string>

inline QString q(const std::string& text) { return QString::fromStdString(text); }
