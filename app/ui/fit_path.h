// Short forms of file paths for captions, lists and questions: a path
// longer than N characters keeps its name and extension and as much of its
// folder as fits, cut out of the middle. Characters, not bytes, are
// counted, and a character above U+FFFF is one: a cut falls only between
// characters, never inside a surrogate pair. Pure functions.
#pragma once

#include <QString>

// N >= 1. A path of at most N characters comes back unchanged. Otherwise:
// a name (without extension) longer than N gives its first N - 1
// characters and "+"; a name that fits only without its extension gives
// the name alone; else the folder's two ends around "..." with the name and
// extension, at most N - 2 characters, or just "..." and the name and
// extension when no folder character fits.
QString FitPathToWidth(const QString& path, int n);

// N >= 4. FitPathToWidth's where the name fits whole with its extension;
// a name that does not is cut out of its middle as the folder is, its two
// ends around "...", N characters in all, so that its end with the
// extension still tells which file it is (the Window menu, the "Unsaved
// File" question).
QString FitPathKeepingItsEnd(const QString& path, int n);
