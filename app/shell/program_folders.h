// The folders the program uses besides its store:
// - ProgramDir, the stored "Dir" when there is one, else the folder holding
//   the readme and help files: <prefix>/share/kuvo beside the installed
//   program, which the build tree copies beside its own program;
// - the temporary-files folder when the options leave it empty:
//   ${XDG_CACHE_HOME:-~/.cache}/Kestrelvandomires/tmp, made 0700 on demand.
#pragma once

#include <QString>

// `stored`: the value "Dir" when present (an empty text counts as present).
QString ResolveProgramDir(const QString* stored);
// The folder of the readme and help files next to the running program.
QString ShippedFilesDir();
// The per-user folder of temporary files; made when missing. Throws a text
// when it cannot be made.
QString DefaultTempDir();
// The temporary folder to hand the engine for the options' folder: the
// per-user one for an empty text; a folder that does not exist throws
// "The temporary files folder does not exist".
QString TempDirFor(const QString& optionsFolder);
// The temporary folder in force for the options' folder, refused or not:
// that folder when it exists, else the per-user one. Throws only when the
// per-user folder cannot be made.
QString TempDirInForce(const QString& optionsFolder);
