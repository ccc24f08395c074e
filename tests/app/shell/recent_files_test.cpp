/*
 * Tests the recent-files list and how it is stored. TRecentFiles keeps at most ten distinct,
 * nonempty names, newest first. WriteRecentFiles and ReadRecentFiles keep them under MainWindow as
 * a count plus numbered entries, in a kuvo.reg file inside a temporary folder. ReopenEntryText
 * turns an entry into menu text with a shortcut key and a fitted path. Reading skips a damaged
 * entry or count and keeps the rest, and a write that cannot finish leaves the earlier list in
 * place.
 */
#include "app/shell/recent_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "app/store/kuvo_reg.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "support/file_size_limit.h"

namespace {

// numbered(3) gives /music/1.gs, /music/2.gs and /music/3.gs.
QStringList numbered(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QStringLiteral("/music/%1.gs").arg(i);
    return names;
}

class RecentFiles : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // folder is declared first, so its path exists before path and reg are initialised from it.
    std::string path = (folder.path() + QStringLiteral("/kuvo.reg")).toStdString();
    TKuvoReg reg{path};
};

}  // namespace

TEST(RecentFilesList, HoldsTenTheNewestFirstAndMovesAnEntryAddedAgainToTheTop) {
    TRecentFiles recent;
    // Twelve adds keep the last ten: 12 ends up at the front, 1 and 2 are pushed off, and 3 is
    // left at the back.
    for (const QString& name : numbered(12)) recent.Add(name);
    ASSERT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items().front(), "/music/12.gs");
    EXPECT_EQ(recent.Items().back(), "/music/3.gs");
    // Adding 7 again moves it to the top without a duplicate, and the size stays ten.
    recent.Add(QStringLiteral("/music/7.gs"));
    EXPECT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items()[0], "/music/7.gs");
    EXPECT_EQ(recent.Items()[1], "/music/12.gs");
    EXPECT_EQ(recent.Items().count(QStringLiteral("/music/7.gs")), 1);
    // An empty name is ignored and the order is unchanged.
    recent.Add(QString());
    EXPECT_EQ(recent.Items()[0], "/music/7.gs");
}

TEST(RecentFilesList, AssigningDropsDuplicatesEmptyNamesAndAllPastTen) {
    TRecentFiles recent;
    // Assign keeps the given order, drops the empty name and the second /a.gs, and stops at ten:
    // /a.gs, /b.gs, then /music/1.gs through /music/8.gs.
    recent.Assign(QStringList{"/a.gs", "", "/b.gs", "/a.gs"} + numbered(12));
    ASSERT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items().mid(0, 3), (QStringList{"/a.gs", "/b.gs", "/music/1.gs"}));
}

TEST_F(RecentFiles, AWrittenListReadsBackInItsOrder) {
    EXPECT_TRUE(ReadRecentFiles(reg).isEmpty());
    // Spaces, quotes, a backslash and a non-ASCII letter must all survive the round trip.
    const QStringList names{"/music/new take.gs", "/music/\"quoted\"\\back.mid", "/music/ä.wav"};
    WriteRecentFiles(reg, names);
    EXPECT_EQ(ReadRecentFiles(reg), names);
    // The count is stored beside entries numbered from 1, all under MainWindow.
    EXPECT_EQ(reg.ReadInteger("MainWindow", "Recent File Count"), 3);
    EXPECT_EQ(reg.ReadString("MainWindow", "Recent File 1"), "/music/new take.gs");
}

TEST_F(RecentFiles, AShorterListErasesTheEntriesOfTheLongerOne) {
    WriteRecentFiles(reg, numbered(10));
    // Writing two names after ten erases entries 3 through 10 rather than leaving them behind.
    WriteRecentFiles(reg, numbered(2));
    EXPECT_EQ(ReadRecentFiles(reg), numbered(2));
    EXPECT_FALSE(reg.ReadString("MainWindow", "Recent File 3").has_value());
    EXPECT_FALSE(reg.ReadString("MainWindow", "Recent File 10").has_value());
}

TEST_F(RecentFiles, ADamagedEntryOrCountIsSkippedAndTheOtherEntriesKept) {
    const QStringList nine = numbered(9);
    const auto without = [&](int number) {
        QStringList kept = nine;
        kept.removeAt(number - 1);
        return kept;
    };
    // A count that is out of range, of the wrong type or missing is ignored, and all nine entries
    // read back. An entry that is missing, not a string or empty drops only that entry.
    const struct {
        const char* damage;
        std::function<void()> apply;
        QStringList kept;
    } cases[] = {
        {"count 11", [&] { reg.WriteInteger("MainWindow", "Recent File Count", 11); }, nine},
        {"count -1", [&] { reg.WriteInteger("MainWindow", "Recent File Count", -1); }, nine},
        {"count a string", [&] { reg.WriteString("MainWindow", "Recent File Count", "3"); }, nine},
        {"count missing", [&] { reg.EraseValue("MainWindow", "Recent File Count"); }, nine},
        {"entry missing", [&] { reg.EraseValue("MainWindow", "Recent File 2"); }, without(2)},
        {"entry an integer", [&] { reg.WriteInteger("MainWindow", "Recent File 2", 7); }, without(2)},
        {"entry empty", [&] { reg.WriteString("MainWindow", "Recent File 3", ""); }, without(3)},
        {"first entry an integer", [&] { reg.WriteInteger("MainWindow", "Recent File 1", 7); }, without(1)},
    };
    for (const auto& damaged : cases) {
        // Each case starts from a freshly written list of nine, so damage from the previous case
        // does not carry over.
        WriteRecentFiles(reg, nine);
        ASSERT_EQ(ReadRecentFiles(reg), nine);
        damaged.apply();
        EXPECT_EQ(ReadRecentFiles(reg), damaged.kept) << damaged.damage;
    }
}

TEST_F(RecentFiles, ACountBelowTheEntriesReadsOnlyThatMany) {
    WriteRecentFiles(reg, numbered(5));
    // A count of 2 over five stored entries reads only the first two.
    reg.WriteInteger("MainWindow", "Recent File Count", 2);
    EXPECT_EQ(ReadRecentFiles(reg), numbered(2));
}

TEST_F(RecentFiles, AListThatCannotBeWrittenWholeLeavesTheEarlierOne) {
    WriteRecentFiles(reg, numbered(2));
    // Room for one more entry, not for eight: a list written value by value
    // would stop part way with its new count and a few of its entries.
    const auto size = std::filesystem::file_size(path);
    {
        // The file may grow by 40 bytes past the two-entry store. The ten-entry write must throw
        // ERegistryException and leave the earlier count and entries readable.
        testsig::ScopedFileSizeLimit limit(size + 40);
        EXPECT_THROW(WriteRecentFiles(reg, numbered(10)), ERegistryException);
    }
    EXPECT_EQ(ReadRecentFiles(reg), numbered(2));
    EXPECT_EQ(reg.ReadInteger("MainWindow", "Recent File Count"), 2);
}

TEST_F(RecentFiles, ANameThatIsNotUtf8IsStoredAsItsBytesAndReadsBackWhole) {
    // \xe9 on its own is not valid UTF-8, so FileNameFromBytes keeps the byte, and this name
    // differs from the one spelled with é.
    const QByteArray latin1("/music/caf\xe9.mid");
    const QStringList paths{FileNameFromBytes(latin1), QStringLiteral("/music/caf\u00e9.mid")};
    WriteRecentFiles(reg, paths);
    const QStringList read = ReadRecentFiles(reg);
    EXPECT_EQ(read, paths);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(FileNameBytes(read[0]), latin1);
    EXPECT_NE(read[0], read[1]);
    // The stored string holds the raw byte, not a UTF-8 re-encoding of it.
    EXPECT_EQ(reg.ReadString("MainWindow", "Recent File 1"), std::string(latin1.constData()));
}

TEST(ReopenEntry, EachEntryHasAKeyOfItsOwnAndALongPathIsCutAsCaptionsAre) {
    // A folder of 280 'd's makes the path far longer than kReopenEntryWidth, which forces a cut.
    const QString longFolder = QStringLiteral("/home/user/") + QString(280, QLatin1Char('d')) + QLatin1Char('/');
    const QString longPath = longFolder + QStringLiteral("take.mid");
    // The index is zero-based: index 0 gets key &1, and index 9 shows '1&0', so its key is the 0.
    // An '&' in a path is doubled so it is not read as a key, and a byte that is not UTF-8 shows
    // as U+FFFD.
    struct EntryCase {
        const char* what;
        int index;
        QString path;
        QString text;
    } const cases[] = {
        {"entry 1", 0, QStringLiteral("/music/a.gs"), QStringLiteral("&1 /music/a.gs")},
        {"entry 9", 8, QStringLiteral("/music/a.gs"), QStringLiteral("&9 /music/a.gs")},
        {"entry 10 keys on its 0", 9, QStringLiteral("/music/a.gs"), QStringLiteral("1&0 /music/a.gs")},
        {"an ampersand is doubled", 1, QStringLiteral("/music/a & b.gs"), QStringLiteral("&2 /music/a && b.gs")},
        {"a byte that is not UTF-8", 0, FileNameFromBytes("/music/caf\xe9.mid"), QStringLiteral("&1 /music/caf\uFFFD.mid")},
        {"a long path: both ends of its folder and the name", 0, longPath,
         QStringLiteral("&1 ") + FitPathToWidth(longPath, kReopenEntryWidth)},
    };
    for (const EntryCase& c : cases) EXPECT_EQ(ReopenEntryText(c.index, c.path), c.text) << c.what;
    const QString cut = ReopenEntryText(0, longPath);
    // The cut text is at most the prefix plus kReopenEntryWidth characters, and it keeps the start
    // of the folder and the file name.
    EXPECT_LE(cut.size(), QStringLiteral("&1 ").size() + kReopenEntryWidth);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("&1 /home/user/d"))) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("/take.mid"))) << cut.toStdString();
    // Two long paths that differ in their names stay apart.
    EXPECT_NE(ReopenEntryText(0, longFolder + QStringLiteral("take 1.mid")),
              ReopenEntryText(0, longFolder + QStringLiteral("take 2.mid")));
}
