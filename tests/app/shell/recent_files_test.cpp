#include "app/shell/recent_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "app/store/kuvo_reg.h"

namespace {

QStringList numbered(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QStringLiteral("/music/%1.gs").arg(i);
    return names;
}

class RecentFiles : public ::testing::Test {
protected:
    QTemporaryDir folder;
    TKuvoReg reg{(folder.path() + QStringLiteral("/kuvo.reg")).toStdString()};
};

}  // namespace

TEST(RecentFilesList, HoldsTenTheNewestFirstAndMovesAnEntryAddedAgainToTheTop) {
    TRecentFiles recent;
    for (const QString& name : numbered(12)) recent.Add(name);
    ASSERT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items().front(), "/music/12.gs");
    EXPECT_EQ(recent.Items().back(), "/music/3.gs");
    recent.Add(QStringLiteral("/music/7.gs"));
    EXPECT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items()[0], "/music/7.gs");
    EXPECT_EQ(recent.Items()[1], "/music/12.gs");
    EXPECT_EQ(recent.Items().count(QStringLiteral("/music/7.gs")), 1);
    recent.Add(QString());
    EXPECT_EQ(recent.Items()[0], "/music/7.gs");
}

TEST(RecentFilesList, AssigningDropsDuplicatesEmptyNamesAndAllPastTen) {
    TRecentFiles recent;
    recent.Assign(QStringList{"/a.gs", "", "/b.gs", "/a.gs"} + numbered(12));
    ASSERT_EQ(recent.Items().size(), 10);
    EXPECT_EQ(recent.Items().mid(0, 3), (QStringList{"/a.gs", "/b.gs", "/music/1.gs"}));
}

TEST_F(RecentFiles, AWrittenListReadsBackInItsOrder) {
    EXPECT_TRUE(ReadRecentFiles(reg).isEmpty());
    const QStringList names{"/music/new take.gs", "/music/\"quoted\"\\back.mid", "/music/ä.wav"};
    WriteRecentFiles(reg, names);
    EXPECT_EQ(ReadRecentFiles(reg), names);
    EXPECT_EQ(reg.ReadInteger("MainWindow", "Recent File Count"), 3);
    EXPECT_EQ(reg.ReadString("MainWindow", "Recent File 1"), "/music/new take.gs");
}

TEST_F(RecentFiles, AShorterListErasesTheEntriesOfTheLongerOne) {
    WriteRecentFiles(reg, numbered(10));
    WriteRecentFiles(reg, numbered(2));
    EXPECT_EQ(ReadRecentFiles(reg), numbered(2));
    EXPECT_FALSE(reg.ReadString("MainWindow", "Recent File 3").has_value());
    EXPECT_FALSE(reg.ReadString("MainWindow", "Recent File 10").has_value());
}

TEST_F(RecentFiles, ADamagedListReadsAsEmpty) {
    const std::function<void()> damages[] = {
        [&] { reg.WriteInteger("MainWindow", "Recent File Count", 11); },
        [&] { reg.WriteInteger("MainWindow", "Recent File Count", -1); },
        [&] { reg.WriteString("MainWindow", "Recent File Count", "3"); },
        [&] { reg.EraseValue("MainWindow", "Recent File Count"); },
        [&] { reg.EraseValue("MainWindow", "Recent File 2"); },
        [&] { reg.WriteInteger("MainWindow", "Recent File 2", 7); },
        [&] { reg.WriteString("MainWindow", "Recent File 3", ""); },
    };
    int i = 0;
    for (const auto& damage : damages) {
        WriteRecentFiles(reg, numbered(3));
        ASSERT_EQ(ReadRecentFiles(reg), numbered(3));
        damage();
        EXPECT_TRUE(ReadRecentFiles(reg).isEmpty()) << i++;
    }
}
