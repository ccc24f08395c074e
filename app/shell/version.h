// The program's version: the text the about box reads, and the rule that
// turns it into the box's line ("2.7.0.492" gives "Version 2.7 Build 492").
#pragma once

#include <QString>

// The file version of the program, in one place.
extern const char* const kFileVersion;
// The about box's line as designed, kept when the version cannot be read.
extern const char* const kDesignVersionLine;

// The build is what follows the last dot (at most 1000 characters); the
// version is the text before it less the last two characters before that dot
// (the rule expects a one-digit third part). A text without a dot, or too
// short for the cut, keeps the design line.
QString VersionLine(const QString& fileVersion);
