/*
 * Tests VersionLine, which turns a dotted file version into the "Version ... Build ..." text shown
 * to the user.
 */
#include <gtest/gtest.h>

#include "app/shell/version.h"

TEST(VersionLine, FollowsTheRuleOfTheLastDot) {
    struct Case {
        const char* version;
        const char* line;
    };
    // The text before the last dot, minus its last two characters, gives the version, and the text
    // after the last dot gives the build. For example, "1.2.3" gives "1.2" minus two characters,
    // which is "1", and the build "3".
    const Case cases[] = {
        {"2.7.0.492", "Version 2.7 Build 492"},
        {"2.7.10.492", "Version 2.7. Build 492"},  // the rule expects a one-digit third part
        {"2.7.0.", "Version 2.7 Build "},
        {"1.2.3", "Version 1 Build 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionLine(c.version), c.line) << c.version;
}

TEST(VersionLine, KeepsTheDesignTextForAVersionWithoutADotOrTooShort) {
    // Each of these has no dot, or too little before the last dot to drop two characters.
    for (const char* version : {"", "2492", "1.2", ".5"}) {
        EXPECT_EQ(VersionLine(version), "Version 2.7 Build 495") << version;
    }
}

TEST(VersionLine, TakesAtMostAThousandCharactersOfTheBuild) {
    const QString version = QStringLiteral("2.7.0.") + QString(1500, QLatin1Char('9'));
    EXPECT_EQ(VersionLine(version), QStringLiteral("Version 2.7 Build ") + QString(1000, QLatin1Char('9')));
}

TEST(VersionLine, TheProgramsOwnVersionGivesItsLine) {
    EXPECT_EQ(VersionLine(kFileVersion), "Version 2.7 Build 492");
}
