/*
 * Checks FitPathToWidth and FitPathKeepingItsEnd, which shorten a path for display to a width of n
 * characters. FitPathToWidth keeps the file name and cuts the folder out of its middle with "...",
 * leaving two characters to spare; a name too long for n becomes its first n − 1 characters and
 * "+", or drops its extension where that alone lets it fit. FitPathKeepingItsEnd handles a fitting
 * name the same way but cuts a name too long from its middle, keeping the extension and filling
 * exactly n. The last test counts characters as code points and checks that no surrogate pair is
 * split.
 */
#include "app/ui/fit_path.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

QString repeated(char c, int count) { return QString(count, QLatin1Char(c)); }

struct FitCase {
    const char* what;
    QString path;
    int n;
    QString expected;
};

}  // namespace

TEST(FitPath, KeepsTheNameAndCutsTheFolderOutOfTheMiddle) {
    // A folder of 60 characters, both slashes included, so that the name starts right after it.
    const QString dir60 = QLatin1Char('/') + repeated('d', 58) + QLatin1Char('/');  // 60 characters
    const QString dir61 = QLatin1Char('/') + repeated('a', 29) + repeated('b', 30) + QLatin1Char('/');
    const QString path45 = QStringLiteral("/home/user/music/") + repeated('n', 24) + QStringLiteral(".wav");
    // Folder share is n − (name + 5): three for the dots and two to spare; the front takes the odd
    // character, and a share of zero or less leaves only the dots before the name, which can make
    // the result longer than n.
    const FitCase cases[] = {
        {"a path of 45 characters fits 50", path45, 50, path45},
        {"a path of exactly N characters fits", QStringLiteral("/ab/cd.wav"), 10, QStringLiteral("/ab/cd.wav")},
        {"a name longer than N: its first N - 1 characters and +",
         QStringLiteral("/x/") + repeated('n', 60) + QStringLiteral(".wav"), 50,
         repeated('n', 49) + QStringLiteral("+")},
        {"a name that fits only without its extension",
         QStringLiteral("/x/") + repeated('n', 48) + QStringLiteral(".wav"), 50, repeated('n', 48)},
        // 50 - (11 + 5) = 34 folder characters: 17 from each end.
        {"a folder of 60 and a name of 11 keep 17 at each end", dir60 + QStringLiteral("abcdefg.wav"), 50,
         dir60.left(17) + QStringLiteral("...") + dir60.right(17) + QStringLiteral("abcdefg.wav")},
        // 50 - (12 + 5) = 33: the odd character goes to the front.
        {"an odd share puts the extra character at the front", dir61 + QStringLiteral("abcdefgh.wav"), 50,
         dir61.left(17) + QStringLiteral("...") + dir61.right(16) + QStringLiteral("abcdefgh.wav")},
        // Longer than N, as the rule gives it.
        {"no room for the folder: dots and the name",
         QStringLiteral("/folder/") + repeated('n', 6) + QStringLiteral(".wav"), 12, QStringLiteral("...nnnnnn.wav")},
        // 12 - (4 + 5) = 3 folder characters: 2 from the front, 1 from the end.
        {"a name without extension", QStringLiteral("/") + repeated('f', 20) + QStringLiteral("/take"), 12,
         QStringLiteral("/f.../take")},
        {"a dot in the folder is no extension", QStringLiteral("/my.folder/") + repeated('n', 55), 50,
         repeated('n', 49) + QStringLiteral("+")},
        {"N of 1", QStringLiteral("/a/bc"), 1, QStringLiteral("+")},
        {"characters, not bytes", QStringLiteral("/ääää/öö.wav"), 12, QStringLiteral("/ääää/öö.wav")},
    };
    // "N of 1" keeps no character of the name: 0 characters and "+".
    for (const FitCase& c : cases) EXPECT_EQ(FitPathToWidth(c.path, c.n), c.expected) << c.what;
}

TEST(FitPath, AShortenedFolderLeavesTwoCharactersToSpare) {
    const QString path = QStringLiteral("/") + repeated('d', 70) + QStringLiteral("/name.gs");
    // At n = 20 the share is 20 − (7 + 5) = 8: "/ddd", the dots, "ddd/" and "name.gs", 18
    // characters; the back part holds the slash, so the result still ends with "/name.gs".
    for (int n = 20; n <= 60; ++n) {
        const QString fitted = FitPathToWidth(path, n);
        EXPECT_LE(fitted.size(), n - 2) << n;
        EXPECT_TRUE(fitted.endsWith(QStringLiteral("/name.gs"))) << n;
        EXPECT_TRUE(fitted.contains(QStringLiteral("..."))) << n;
    }
}

TEST(FitPath, KeepingItsEndCutsANameTooLongOutOfItsMiddleAndKeepsTheExtension) {
    const QString name250 = repeated('a', 125) + repeated('z', 125);
    const QString dir60 = QLatin1Char('/') + repeated('d', 58) + QLatin1Char('/');
    // Unlike FitPathToWidth, a name too long keeps n − 3 characters around "...", the front taking
    // the odd one, and the extension counts among those at the end.
    const FitCase cases[] = {
        {"a path that fits", QStringLiteral("/music/take.mid"), 50, QStringLiteral("/music/take.mid")},
        // 47 characters kept: 24 from the front, 23 from the end.
        {"a 250-character name", QStringLiteral("/music/") + name250 + QStringLiteral(".mid"), 50,
         repeated('a', 24) + QStringLiteral("...") + repeated('z', 19) + QStringLiteral(".mid")},
        {"a name that fits only without its extension", QStringLiteral("/x/") + repeated('n', 48) + QStringLiteral(".gs"),
         50, repeated('n', 24) + QStringLiteral("...") + repeated('n', 20) + QStringLiteral(".gs")},
        {"a name that fits whole: the folder is cut as FitPathToWidth cuts it", dir60 + QStringLiteral("abcdefg.wav"), 50,
         FitPathToWidth(dir60 + QStringLiteral("abcdefg.wav"), 50)},
        {"a name without extension", QStringLiteral("/x/") + repeated('a', 30) + repeated('z', 30), 10,
         QStringLiteral("aaaa...zzz")},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitPathKeepingItsEnd(c.path, c.n), c.expected) << c.what;
        // The result never passes n, including the case where FitPathToWidth runs over it.
        EXPECT_LE(FitPathKeepingItsEnd(c.path, c.n).size(), c.n) << c.what;
    }
}

namespace {

// `count` times U+1F3B5, a character of two UTF-16 units.
QString notes(int count) {
    QString text;
    // QString::fromUcs4 stores each note as a high and a low surrogate.
    for (int i = 0; i < count; ++i) text += QString::fromUcs4(U"\U0001F3B5");
    return text;
}

// True when a surrogate unit is not part of a high-then-low pair: a low one first, or a high one
// at the end or before anything but a low one.
bool holdsALoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Skips the low half of a pair, so that it is not taken for a lone one at 181.
            ++i;
            continue;
        }
        if (text[i].isSurrogate()) return true;
    }
    return false;
}

}  // namespace

TEST(FitPath, CharactersAboveUFFFFCountAsOneAndAreNeverCutInTwo) {
    using Fit = QString (*)(const QString&, int);
    struct Case {
        const char* what;
        Fit fit;
        QString path;
        int n;
        QString expected;
    };
    // One UTF-16 unit with no partner, so holdsALoneSurrogate is true for the path holding it and
    // the check at 228 is skipped for that case.
    const QString kept = QString(QChar(char16_t{0xDCE9}));  // a byte kept from a name that is not UTF-8
    const Case cases[] = {
        {"a name of 60 notes cut to 50: 49 notes and +", FitPathToWidth, QStringLiteral("/x/") + notes(60) + QStringLiteral(".wav"),
         50, notes(49) + QStringLiteral("+")},
        {"a name of 60 notes cut to 49: 48 notes and +", FitPathToWidth, QStringLiteral("/x/") + notes(60) + QStringLiteral(".wav"),
         49, notes(48) + QStringLiteral("+")},
        {"a note just before the cut", FitPathToWidth, QStringLiteral("/x/") + QString(48, QLatin1Char('n')) + notes(12), 50,
         QString(48, QLatin1Char('n')) + notes(1) + QStringLiteral("+")},
        {"a path of 50 characters in 100 units fits 50", FitPathToWidth, QStringLiteral("/") + notes(45) + QStringLiteral(".mid"),
         50, QStringLiteral("/") + notes(45) + QStringLiteral(".mid")},
        // 50 - (11 + 5) = 34 folder characters: 17 from each end.
        {"a folder of notes keeps 17 at each end", FitPathToWidth, QStringLiteral("/") + notes(58) + QStringLiteral("/abcdefg.wav"),
         50, QStringLiteral("/") + notes(16) + QStringLiteral("...") + notes(16) + QStringLiteral("/abcdefg.wav")},
        {"a kept byte is one character", FitPathToWidth, QStringLiteral("/x/") + kept + QString(60, QLatin1Char('n')), 50,
         kept + QString(48, QLatin1Char('n')) + QStringLiteral("+")},
        // 47 characters kept: 24 from the front, 23 from the end.
        {"keeping its end, cut to 50", FitPathKeepingItsEnd, QStringLiteral("/music/") + notes(60) + QStringLiteral(".mid"), 50,
         notes(24) + QStringLiteral("...") + notes(19) + QStringLiteral(".mid")},
        // 46 characters kept: 23 from each end.
        {"keeping its end, cut to 49", FitPathKeepingItsEnd, QStringLiteral("/music/") + notes(60) + QStringLiteral(".mid"), 49,
         notes(23) + QStringLiteral("...") + notes(19) + QStringLiteral(".mid")},
        {"keeping its end, notes at both cuts", FitPathKeepingItsEnd,
         QStringLiteral("/music/") + QString(23, QLatin1Char('a')) + notes(30) + QString(19, QLatin1Char('z')) + QStringLiteral(".gs"), 50,
         QString(23, QLatin1Char('a')) + notes(1) + QStringLiteral("...") + notes(1) + QString(19, QLatin1Char('z')) + QStringLiteral(".gs")},
        {"keeping its end, a name that fits whole: the folder is cut", FitPathKeepingItsEnd,
         QStringLiteral("/") + notes(58) + QStringLiteral("/abcdefg.wav"), 50,
         QStringLiteral("/") + notes(16) + QStringLiteral("...") + notes(16) + QStringLiteral("/abcdefg.wav")},
    };
    for (const Case& c : cases) {
        const QString fitted = c.fit(c.path, c.n);
        EXPECT_EQ(fitted, c.expected) << c.what;
        if (!holdsALoneSurrogate(c.path)) {
            EXPECT_FALSE(holdsALoneSurrogate(fitted)) << c.what;
        }
        // toUcs4 counts a surrogate pair as one element, so the width is checked in code points,
        // not UTF-16 units.
        EXPECT_LE(fitted.toUcs4().size(), c.n) << c.what;
    }
}
