#include "app/ui/fit_path.h"

#include <gtest/gtest.h>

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
    const QString dir60 = QLatin1Char('/') + repeated('d', 58) + QLatin1Char('/');  // 60 characters
    const QString dir61 = QLatin1Char('/') + repeated('a', 29) + repeated('b', 30) + QLatin1Char('/');
    const QString path45 = QStringLiteral("/home/user/music/") + repeated('n', 24) + QStringLiteral(".wav");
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
    for (const FitCase& c : cases) EXPECT_EQ(FitPathToWidth(c.path, c.n), c.expected) << c.what;
}

TEST(FitPath, AShortenedFolderLeavesTwoCharactersToSpare) {
    const QString path = QStringLiteral("/") + repeated('d', 70) + QStringLiteral("/name.gs");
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
        EXPECT_LE(FitPathKeepingItsEnd(c.path, c.n).size(), c.n) << c.what;
    }
}
