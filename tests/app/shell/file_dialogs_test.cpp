/*
 * Checks the file dialog helpers. QtFileFilter turns "|"-separated description and pattern pairs
 * into Qt's filter text, and the request builders fix each dialog's mode, caption, extension and
 * filter. WithDefaultExtension adds an extension only where a name lacks one, and RunFileDialog,
 * driven by SaveDialogUser, asks before replacing an existing file named by raw bytes. The last
 * test checks that TWaitCursor's override cursor lasts exactly its scope.
 */
#include "app/shell/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "app/shell/wait_cursor.h"
#include "app/ui/file_name_bytes.h"
#include "save_dialog_user.h"
#include "support/temp_dir.h"

// Each pattern gains an upper-case twin, "*.*" and a bare "*" become "*", spaces and empty entries
// left by stray separators are dropped, and the pairs are joined by ";;".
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

// Each save request keeps the given name as its starting file name, with the caption "Save As" and
// its own extension and filter.
TEST(FileDialogs, TheSaveDialogsStartAtTheWindowsNameWithTheirOwnExtension) {
    struct Case {
        FileDialogRequest request;
        const char* fileName;
        const char* extension;
        const char* filter;
    };
    const Case cases[] = {
        {SaveMIDIDlgRequest(QStringLiteral("/music/take.mid")), "/music/take.mid", "mid",
         "Midi Files (*.mid *.MID);;All Files (*)"},
        {SaveGSDlgRequest(QStringLiteral("take.gs")), "take.gs", "gs", "GS Files (*.gs *.GS);;All Files (*)"},
        // The recorder's, also where a temporary recording is saved.
        {SaveRecordingDlgRequest(QStringLiteral("w_Rec1.wav")), "w_Rec1.wav", "wav", "PCM Wave Files (*.wav *.WAV)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.mode, FileDialogRequest::Mode::Save) << c.fileName;
        EXPECT_EQ(c.request.caption, "Save As") << c.fileName;
        EXPECT_EQ(c.request.fileName, c.fileName);
        EXPECT_EQ(c.request.extension, c.extension) << c.fileName;
        EXPECT_EQ(c.request.filter, c.filter) << c.fileName;
    }
}

// Only the last path component counts: "/my.music/take" has its dot in the folder and so gains
// ".mid", while "take.v2" already has a dot and is kept; an empty name stays empty.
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

// Qt's dialog sees only the names it can decode; the question comes for
// every file the chosen bytes name, in Qt's words, once, and No goes back to
// the dialog.
TEST(FileDialogs, ASaveOntoAFileThatExistsUnderTheChosenBytesAsksFirstAlsoWhenTheNameIsNotUtf8) {
    struct Case {
        QByteArray name;
        bool exists;
        QMessageBox::StandardButton answer;
        const char* shown;  // in the question; null: no question
    };
    // The first name's bytes are not valid UTF-8, so the question shows Qt's rendering of them;
    // the valid name is shown unchanged, and a file that does not exist brings no question.
    const Case cases[] = {
        {"caf\xe9.gs", true, QMessageBox::No, "caf\xef\xbf\xbd.gs"},
        {"caf\xe9.gs", true, QMessageBox::Yes, "caf\xef\xbf\xbd.gs"},
        {"caf\xc3\xa9.gs", true, QMessageBox::No, "caf\xc3\xa9.gs"},
        {"caf\xc3\xa9.gs", true, QMessageBox::Yes, "caf\xc3\xa9.gs"},
        {"caf\xe9.gs", false, QMessageBox::Yes, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.exists ? " existing, " : " new, ") +
                     (c.answer == QMessageBox::Yes ? "Yes" : "No"));
        testsig::TempDir folder;
        // The path is built as bytes and converted with FileNameFromBytes, so FileNameBytes
        // applied to the chosen name must give back exactly these bytes.
        const QByteArray path = QByteArray::fromStdString(folder.path().string()) + "/" + c.name;
        const std::vector<uint8_t> content = {'o', 'l', 'd'};
        if (c.exists) testsig::write_bytes(path.toStdString(), content);
        SaveDialogUser user({c.answer});
        const QString chosen = RunFileDialog(nullptr, SaveGSDlgRequest(FileNameFromBytes(path)));
        if (!c.shown) {
            EXPECT_TRUE(user.questions.empty());
            EXPECT_EQ(FileNameBytes(chosen), path);
            continue;
        }
        ASSERT_EQ(user.questions.size(), 1u);
        EXPECT_EQ(user.questions[0].caption, "Save As");
        EXPECT_EQ(user.questions[0].text,
                  QString::fromUtf8(c.shown) + QStringLiteral(" already exists.\nDo you want to replace it?"));
        EXPECT_EQ(user.questions[0].icon, QMessageBox::Warning);
        // No is the default button, so merely confirming the box does not replace the file.
        EXPECT_TRUE(user.questions[0].noIsDefault);
        if (c.answer == QMessageBox::Yes) {
            EXPECT_EQ(FileNameBytes(chosen), path);
        } else {
            EXPECT_TRUE(user.backInDialog);
            EXPECT_TRUE(chosen.isEmpty());
        }
        // Either answer leaves the old content in place, because the dialog only chooses a name
        // and writes nothing.
        EXPECT_EQ(testsig::read_bytes(path.toStdString()), content);
    }
}

// The throw leaves the scope by unwinding, and TWaitCursor's destructor must still remove the
// cursor; the first assertion makes sure no override was already set.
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
