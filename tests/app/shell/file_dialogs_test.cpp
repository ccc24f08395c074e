#include "app/shell/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "app/shell/wait_cursor.h"

TEST(FileDialogs, FiltersListTheirPatternsInBothCasesAndStarsAllFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"GS Files (*.gs)|*.gs|All Files (*.*)|*.*", "GS Files (*.gs *.GS);;All Files (*)"},
        {"Midi Files (*.mid)|*.mid|All Files (*.*)|*.*", "Midi Files (*.mid *.MID);;All Files (*)"},
        {"Desc|*.a;*.b", "Desc (*.a *.b *.A *.B)"},
        {"Plain|*", "Plain (*)"},
        {"Odd| *.x ;;", "Odd (*.x *.X)"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(QtFileFilter(QString::fromLatin1(given)), expected) << given;
}

TEST(FileDialogs, TheOpenDialogOffersAudioMpegMidiGSAndAllFiles) {
    const FileDialogRequest open = OpenDialogRequest(QString());
    EXPECT_EQ(open.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(open.extension, "wav");
    EXPECT_EQ(open.filter,
              "WAV, MP3 & CDA files (*.wav *.mp3 *.cda *.WAV *.MP3 *.CDA);;"
              "MPEG files (*.mp1 *.mp2 *.mp3 *.mpp *.MP1 *.MP2 *.MP3 *.MPP);;"
              "MIDI files (*.mid *.MID);;GS files (*.gs *.GS);;All files (*)");
}

TEST(FileDialogs, TheSaveDialogsStartAtTheWindowsNameWithTheirOwnExtension) {
    const FileDialogRequest midi = SaveMIDIDlgRequest(QStringLiteral("/music/take.mid"));
    EXPECT_EQ(midi.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(midi.fileName, "/music/take.mid");
    EXPECT_EQ(midi.extension, "mid");
    EXPECT_EQ(midi.filter, "Midi Files (*.mid *.MID);;All Files (*)");
    const FileDialogRequest gs = SaveGSDlgRequest(QStringLiteral("take.gs"));
    EXPECT_EQ(gs.fileName, "take.gs");
    EXPECT_EQ(gs.extension, "gs");
    EXPECT_EQ(gs.filter, "GS Files (*.gs *.GS);;All Files (*)");
}

TEST(FileDialogs, TheDefaultExtensionIsAddedOnlyToANameWithoutADot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/music/take", "/music/take.mid"},
        {"/music/take.mid", "/music/take.mid"},
        {"/music/take.MID", "/music/take.MID"},
        {"/music/take.v2", "/music/take.v2"},
        {"/my.music/take", "/my.music/take.mid"},
        {"take", "take.mid"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromLatin1(given), QStringLiteral("mid")), expected) << given;
}

TEST(WaitCursor, ShowsTheHourglassForItsScopeAlsoWhenItIsLeftByAnException) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        TWaitCursor hourglass;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw "failed";
    } catch (const char*) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
