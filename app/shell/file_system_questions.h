// What the file system says of a file name that keeps its bytes
// (app/ui/file_name_bytes.h): whether it names anything, whether a regular
// file, and the name made absolute against the current folder. Qt's file
// classes cannot take such names (QFileInfo keeps no byte that is not
// UTF-8), so these ask with the bytes (stat, getcwd). Each answer is the
// file system's at the moment of the call. Any thread.
#pragma once

#include <QString>

// `name` made absolute against the current folder and cleaned of "." and
// ".." as QDir::cleanPath does, every byte of both kept. An empty name
// stays empty.
QString AbsoluteFileName(const QString& name);
// True when `name` names a regular file (symbolic links followed).
bool NamesRegularFile(const QString& name);
// True when `name` names something: a file, folder, pipe or device.
bool NamesAnything(const QString& name);
// True when `name` names a folder (symbolic links followed).
bool NamesFolder(const QString& name);
