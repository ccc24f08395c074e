// File names as the file system holds them: bytes, UTF-8 by custom but not
// by rule (a Latin-1 "caf\xe9.mid" is a valid name). Qt's own conversion
// (QFile::decodeName) turns each byte that is no part of valid UTF-8 into
// U+FFFD, after which the name no longer opens. These conversions keep every
// byte: such a byte b travels inside the QString as the lone surrogate
// U+DC00 + b (which valid UTF-8 never yields) and goes back to b; every
// character of valid UTF-8, U+FEFF and U+FFFE among them, is itself. Qt's
// file classes cannot take these names (QFileInfo, QFile): the engine's
// readers and writers take the bytes, and the file system is asked about
// them with the bytes (app/shell/file_system_questions.h). Pure functions,
// any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name of the bytes `name`, each byte kept.
QString FileNameFromBytes(const QByteArray& name);
// The bytes of a name made by FileNameFromBytes (or any QString: valid text
// gives its UTF-8).
QByteArray FileNameBytes(const QString& name);
// The names of a command line's arguments after the program's own name
// (QApplication::arguments() keeps no byte that is not UTF-8).
QStringList FileNamesFromArguments(int argc, const char* const* argv);
// The name for showing: each byte that is not UTF-8 as U+FFFD.
QString ShownFileName(const QString& name);
