/*
 * Checks that the three dialog file names written to a registry file read back as written, and
 * read as empty when never written or when a key holds another type.
 */
#include "app/shell/dialog_file_names.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/store/kuvo_reg.h"

TEST(DialogFileNames, ReadBackAsWrittenAndEmptyWhenMissingOrOfAnotherType) {
    QTemporaryDir folder;
    TKuvoReg reg((folder.path() + QStringLiteral("/kuvo.reg")).toStdString());
    const TDialogFileNames none = ReadDialogFileNames(reg);
    EXPECT_TRUE(none.OpenDialog.isEmpty());
    EXPECT_TRUE(none.SaveGSDlg.isEmpty());
    EXPECT_TRUE(none.SaveMIDIDlg.isEmpty());
    WriteDialogFileNames(
        reg, {QStringLiteral("/music/in.wav"), QStringLiteral("/music/out.gs"), QStringLiteral("/music/out.mid")});
    EXPECT_EQ(reg.ReadString("MainWindow", "OpenDialog.FileName"), "/music/in.wav");
    const TDialogFileNames read = ReadDialogFileNames(reg);
    EXPECT_EQ(read.OpenDialog, "/music/in.wav");
    EXPECT_EQ(read.SaveGSDlg, "/music/out.gs");
    EXPECT_EQ(read.SaveMIDIDlg, "/music/out.mid");
    // An integer stored under the GS save key reads back as an empty name, not as the number's
    // text.
    reg.WriteInteger("MainWindow", "SaveGSDlg.FileName", 3);
    EXPECT_TRUE(ReadDialogFileNames(reg).SaveGSDlg.isEmpty());
}
