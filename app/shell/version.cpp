/*
 * Holds the version texts and builds the about box's line by cutting the file version at its last
 * dot.
 */
#include "app/shell/version.h"

const char* const kFileVersion = "2.7.0.492";
const char* const kDesignVersionLine = "Version 2.7 Build 495";

QString VersionLine(const QString& fileVersion) {
    const qsizetype lastDot = fileVersion.lastIndexOf(QLatin1Char('.'));
    const qsizetype keep = lastDot + 1 - 3;  // p - 3 with p the dot's 1-based position
    if (lastDot < 0 || keep < 0) return QString::fromLatin1(kDesignVersionLine);
    const QString build = fileVersion.mid(lastDot + 1, 1000);
    return QStringLiteral("Version ") + fileVersion.left(keep) + QStringLiteral(" Build ") + build;
}
