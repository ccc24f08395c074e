// The main window with file names as the file system holds them: names that
// are not UTF-8 on the command line, in File > Open and under Reopen; the
// recent files after a failed Save As; the Reopen menu's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <cstdio>

#include "main_form_fixture.h"
#include "app/shell/main_form.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/windows/gen_mdi_child.h"
#include "support/midi_song.h"
#include "../ui/message_log.h"
#include "../windows/gs_document.h"

namespace {

QStringList windowTitlesIn(const TMainForm& form) {
    QStringList titles;
    for (QMdiSubWindow* child : form.Workspace()->subWindowList()) titles << child->widget()->windowTitle();
    return titles;
}

// Writes `content` into the file whose name is the bytes `name`.
void writeNamedFile(const QByteArray& name, const QByteArray& content) {
    std::FILE* file = std::fopen(name.constData(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), file),
              static_cast<size_t>(content.size()));
    std::fclose(file);
}

QByteArray songBytes() {
    const std::vector<uint8_t> song = testsig::TimedSong({{0, 60}}, 500);
    return QByteArray(reinterpret_cast<const char*>(song.data()), static_cast<qsizetype>(song.size()));
}

void closeEveryWindow(TMainForm& form) {
    for (QMdiSubWindow* window : form.Workspace()->subWindowList()) window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST_F(MainFormTest, ALatin1NameOnTheCommandLineOpensAndComesBackThroughTheStoreAndReopen) {
    QTemporaryDir files;
    const QByteArray bytes = QFile::encodeName(files.path()) + "/caf\xe9.mid";
    writeNamedFile(bytes, songBytes());
    // Named relative to the current folder, as a user in that folder types it.
    const QString folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.path()));
    const char* argv[] = {"kuvo", "caf\xe9.mid"};
    MessageLog messages;
    form->show();
    form->OpenCommandLineFiles(FileNamesFromArguments(2, argv));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(windowTitlesIn(*form), (QStringList{QStringLiteral("caf\uFFFD.mid")}));
    closeEveryWindow(*form);
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString shown = files.path() + QStringLiteral("/caf\uFFFD.mid");
    ASSERT_EQ(form->RecentFiles().size(), 1);
    EXPECT_EQ(FileNameBytes(form->RecentFiles()[0]), bytes);

    // The store keeps the bytes; a new start lists them and Reopen opens them.
    ASSERT_TRUE(form->close());
    makeForm();
    ASSERT_EQ(form->RecentFiles().size(), 1);
    EXPECT_EQ(FileNameBytes(form->RecentFiles()[0]), bytes);
    form->show();
    ASSERT_EQ(form->ReopenMenu()->actions().size(), 1);
    form->ReopenMenu()->actions()[0]->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(windowTitlesIn(*form), (QStringList{shown}));
}

// A byte-order mark is a character of a name like any other: the file named
// with it opens, not its namesake without it beside it.
TEST_F(MainFormTest, ANameHoldingAByteOrderMarkOpensItselfNotItsNamesake) {
    const struct {
        const char* what;
        QByteArray mark;
    } marks[] = {{"U+FEFF", QByteArray("\xef\xbb\xbf")}, {"U+FFFE", QByteArray("\xef\xbf\xbe")}};
    MessageLog messages;
    form->show();
    for (const auto& m : marks) {
        QTemporaryDir files;
        const QByteArray folder = QFile::encodeName(files.path());
        const QByteArray named = folder + "/so" + m.mark + "ng.mid";
        writeNamedFile(named, songBytes());
        writeNamedFile(folder + "/song.mid", songBytes());
        const char* argv[] = {"kuvo", named.constData()};
        form->OpenCommandLineFiles(FileNamesFromArguments(2, argv));
        EXPECT_TRUE(messages.shown.empty()) << m.what;
        ASSERT_EQ(form->Workspace()->subWindowList().size(), 1) << m.what;
        EXPECT_EQ(FileNameBytes(form->Workspace()->subWindowList()[0]->widget()->windowTitle()), named) << m.what;
        closeEveryWindow(*form);
        ASSERT_FALSE(form->RecentFiles().isEmpty()) << m.what;
        EXPECT_EQ(FileNameBytes(form->RecentFiles()[0]), named) << m.what;
        form->ReopenMenu()->actions()[0]->trigger();
        ASSERT_EQ(form->Workspace()->subWindowList().size(), 1) << m.what;
        EXPECT_EQ(FileNameBytes(form->Workspace()->subWindowList()[0]->widget()->windowTitle()), named) << m.what;
        closeEveryWindow(*form);
    }
}

TEST_F(MainFormTest, ALatin1NamedFileThatCannotBeReadIsToldNotSkipped) {
    QTemporaryDir files;
    const QByteArray bytes = QFile::encodeName(files.path()) + "/d\xe9g\xe2t.mid";
    writeNamedFile(bytes, "no MIDI");
    const char* argv[] = {"kuvo", bytes.constData()};
    MessageLog messages;
    form->OpenCommandLineFiles(FileNamesFromArguments(2, argv));
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error opening file");
    EXPECT_EQ(messages.shown[0].second, "MIDI file too short");
}

// Qt's own dialog lists no such name; a name handed back by the dialog
// reaches the file layer as its bytes all the same.
TEST_F(MainFormTest, FileOpenHandsTheChosenNameToTheFileLayerAsItsBytes) {
    QTemporaryDir files;
    const QByteArray bytes = QFile::encodeName(files.path()) + "/\xc0" "ber.gs";
    ASSERT_EQ(MakeGS(50, 441, -2000)->save(bytes.constData()), 0);
    chosenNames.push_back(FileNameFromBytes(bytes));
    MessageLog messages;
    form->show();
    form->Item("FileOpenItem")->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(windowTitlesIn(*form), (QStringList{files.path() + QStringLiteral("/\uFFFDber.gs")}));
    closeEveryWindow(*form);
    ASSERT_EQ(form->RecentFiles().size(), 1);
    EXPECT_EQ(FileNameBytes(form->RecentFiles()[0]), bytes);
}

TEST_F(MainFormTest, AFailedSaveAsEntersOnlyTheFileTheDocumentWasReadFrom) {
    QTemporaryDir files;
    const QString path = files.filePath("take.gs");
    ASSERT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    form->show();
    form->OpenFileByName(path);
    const QString unwritable = files.filePath("no folder/copy.gs");
    chosenNames.push_back(unwritable);
    MessageLog messages;
    form->Item("Save1")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error writing GS file");
    // The window shows the name it failed under, as after any failed save.
    EXPECT_EQ(windowTitlesIn(*form), (QStringList{unwritable}));
    closeEveryWindow(*form);
    EXPECT_EQ(form->RecentFiles(), (QStringList{path}));

    // Saved again under a name that can be written, that name enters.
    form->OpenFileByName(path);
    chosenNames.push_back(unwritable);
    form->Item("Save1")->trigger();
    const QString copy = files.filePath("copy.gs");
    chosenNames.push_back(copy);
    form->Item("Save1")->trigger();
    closeEveryWindow(*form);
    EXPECT_EQ(form->RecentFiles(), (QStringList{copy, path}));
}

TEST_F(MainFormTest, TheReopenMenuKeysEntryTenOnItsZeroAndCutsALongPath) {
    const QString longPath = QStringLiteral("/home/user/") + QString(290, QLatin1Char('d')) + QStringLiteral("/take.mid");
    form->AddToRecentFiles(longPath);
    for (int i = 9; i >= 1; --i) form->AddToRecentFiles(QStringLiteral("/music/%1.gs").arg(i));
    const QList<QAction*> entries = form->ReopenMenu()->actions();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[0]->text(), "&1 /music/1.gs");
    EXPECT_EQ(entries[9]->text(), "1&0 " + FitPathToWidth(longPath, kReopenEntryWidth));
    EXPECT_LE(entries[9]->text().size(), 4 + kReopenEntryWidth);
    EXPECT_TRUE(entries[9]->text().endsWith("/take.mid"));
}

// The Window menu lists a window by its file's name cut in the middle: a
// 250-character name leaves the menu narrow and its entry ends with the
// extension. An ampersand in a name is shown, not taken as a key.
TEST_F(MainFormTest, TheWindowMenuCutsALongNameKeepingItsEndWithTheExtension) {
    QTemporaryDir files;
    const QString longName = files.path() + QLatin1Char('/') + QString(250, QLatin1Char('n')) + QStringLiteral(".mid");
    const QString ampersand = files.path() + QStringLiteral("/rock&roll.mid");
    // Sixty characters of two UTF-16 units each.
    QString notes;
    for (int i = 0; i < 60; ++i) notes += QString::fromUcs4(U"\U0001F3B5");
    const QString notesName = files.path() + QLatin1Char('/') + notes + QStringLiteral(".mid");
    writeNamedFile(QFile::encodeName(longName), songBytes());
    writeNamedFile(QFile::encodeName(ampersand), songBytes());
    writeNamedFile(QFile::encodeName(notesName), songBytes());
    MessageLog messages;
    form->show();
    form->OpenFileByName(longName);
    form->OpenFileByName(ampersand);
    form->OpenFileByName(notesName);
    ASSERT_TRUE(messages.shown.empty());
    auto* menu = form->findChild<QMenu*>("Window1");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction* action : menu->actions()) {
        if (action->property("kuvoWindowListEntry").toBool() && !action->isSeparator()) listed << action->text();
    }
    ASSERT_EQ(listed.size(), 3);
    // Listed under any of the numbers.
    const auto isListed = [&listed](const QString& text) {
        for (int number = 1; number <= listed.size(); ++number)
            if (listed.contains(QStringLiteral("&%1 ").arg(number) + text)) return true;
        return false;
    };
    const QString cut = QString(24, QLatin1Char('n')) + QStringLiteral("...") + QString(19, QLatin1Char('n')) + QStringLiteral(".mid");
    EXPECT_TRUE(isListed(cut)) << listed.join('|').toStdString();
    // Cut between characters, none split in two.
    const QString notesCut = notes.left(2 * 24) + QStringLiteral("...") + notes.left(2 * 19) + QStringLiteral(".mid");
    EXPECT_TRUE(isListed(notesCut)) << listed.join('|').toStdString();
    const QString shownAmpersand = FitPathKeepingItsEnd(ampersand, kShownNameWidth).replace('&', QStringLiteral("&&"));
    EXPECT_TRUE(isListed(shownAmpersand)) << listed.join('|').toStdString();
    EXPECT_LT(menu->sizeHint().width(), QFontMetrics(menu->font()).horizontalAdvance(longName) / 2);
    closeEveryWindow(*form);
}
