// The main window's workspace as the window commands leave it: Tile and the
// command line's arrangement keep the main window's size and every document
// window inside the workspace; a stored place off the screen comes back on it.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "main_form_fixture.h"
#include "app/ui/mdi_area.h"
#include "support/midi_song.h"
#include "../windows/gs_document.h"

namespace {

QString layoutSongFile(const QTemporaryDir& files, const QString& name) {
    const QString path = files.filePath(name);
    QFile midi(path);
    EXPECT_TRUE(midi.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> song = testsig::TimedSong({{0, 60}, {500, 64}}, 3000);
    midi.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
    return path;
}

QString layoutGsFile(const QTemporaryDir& files, const QString& name) {
    const QString path = files.filePath(name);
    EXPECT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    return path;
}

bool isWaveWindow(const QMdiSubWindow* window) {
    return GetShellFlags().WaveOpen != 0 && window->widget() == GetShellFlags().WaveWindow;
}

}  // namespace

TEST_F(MainFormTest, TileAndTheCommandLineKeepTheMainWindowsSizeAndEveryWindowInsideTheWorkspace) {
    GetGenData().Block.CompressedToTemp = 0;
    const struct {
        const char* what;
        int songs;
        int gs;
        bool wave;
    } cases[] = {
        {"four MIDI and two GS windows", 4, 2, false},
        {"eight MIDI and four GS windows", 8, 4, false},
        {"a wave, a MIDI and a GS window", 1, 1, true},
        {"a wave, four MIDI and two GS windows", 4, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const QSize before = form->size();
        QTemporaryDir files;
        QStringList paths;
        if (c.wave) paths << toneFile(files, "tone.wav");
        for (int i = 0; i < c.songs; ++i) paths << layoutSongFile(files, QStringLiteral("m%1.mid").arg(i));
        for (int i = 0; i < c.gs; ++i) paths << layoutGsFile(files, QStringLiteral("g%1.gs").arg(i));
        form->OpenCommandLineFiles(paths);
        const QList<QMdiSubWindow*> windows = form->Workspace()->subWindowList();
        ASSERT_EQ(windows.size(), paths.size());
        std::vector<QSize> madeSizes;
        for (const QMdiSubWindow* window : windows) madeSizes.push_back(window->size());
        for (const char* command : {"", "WindowTileItem", "WindowCascadeItem", "WindowNewArrange", "WindowTileItem"}) {
            SCOPED_TRACE(command);
            if (*command) form->Item(command)->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(form->size(), before);
            const QRect workspace = form->Workspace()->viewport()->rect();
            for (qsizetype i = 0; i < windows.size(); ++i) {
                const QMdiSubWindow* window = windows[i];
                SCOPED_TRACE(window->widget()->windowTitle().toStdString());
                if (!isWaveWindow(window)) {
                    EXPECT_EQ(window->size(), madeSizes[static_cast<size_t>(i)]);
                }
                // Around a wave window the rows below it may reach past the bottom.
                if (c.wave && (QString(command) == "WindowNewArrange" || !*command)) continue;
                EXPECT_TRUE(workspace.contains(window->geometry()))
                    << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x" << window->height();
            }
            if (c.wave) {
                const QWidget* waveform = GetShellFlags().WaveWindow->findChild<QWidget*>(QStringLiteral("PaintBox1"));
                ASSERT_NE(waveform, nullptr);
                EXPECT_GE(waveform->height(), 48);
                EXPECT_GE(waveform->width(), 48);
            }
        }
        ASSERT_TRUE(form->close());
        form.reset();
        GetShellFlags().WaveOpen = 0;
    }
}

TEST_F(MainFormTest, TileLaysWindowsThatFitSideBySideAndStacksThoseThatDoNot) {
    form->resize(1200, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTemporaryDir files;
    QStringList paths;
    for (int i = 0; i < 4; ++i) paths << layoutGsFile(files, QStringLiteral("g%1.gs").arg(i));
    form->OpenCommandLineFiles(paths);
    const QList<QMdiSubWindow*> windows = form->Workspace()->documentWindows();
    ASSERT_EQ(windows.size(), 4);
    form->Item("WindowTileItem")->trigger();
    for (qsizetype i = 0; i < windows.size(); ++i)
        for (qsizetype j = i + 1; j < windows.size(); ++j) {
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << j;
        }
    EXPECT_EQ(windows.front()->pos(), QPoint(0, 0));
    // Too small for two side by side or one above the other: stacked from
    // the top left, the one behind higher up.
    const QSize big = form->size();
    const int spareHeight = form->height() - form->Workspace()->viewport()->height();
    form->resize(windows.front()->width() + 60, spareHeight + windows.front()->height() * 3 / 2);
    form->Item("WindowTileItem")->trigger();
    const QRect workspace = form->Workspace()->viewport()->rect();
    for (qsizetype i = 0; i + 1 < windows.size(); ++i) {
        EXPECT_TRUE(workspace.contains(windows[i]->geometry())) << i;
        if (windows[i]->pos() != QPoint(0, 0)) {
            EXPECT_GT(windows[i]->y(), windows[i + 1]->y()) << i;
        }
    }
    EXPECT_NE(form->size(), big);
}

TEST_F(MainFormTest, AStoredPlaceWhoseFrameRunsPastTheScreenComesBackInsideIt) {
    form->show();
    ASSERT_TRUE(form->close());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString stored = storeText();
    const struct {
        const char* what;
        int left, top, width, height;
    } cases[] = {
        {"past the right edge", screen.right() - 300, 20, 500, 400},
        {"past the bottom", 10, screen.bottom() - 100, 500, 400},
        {"past both", screen.right() - 100, screen.bottom() - 100, 500, 400},
        {"nearly the whole width, past the right edge", 40, 10, screen.width() - 20, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = stored;
        text = withDword(text, "Left", c.left);
        text = withDword(text, "Top", c.top);
        text = withDword(text, "Width", c.width);
        text = withDword(text, "Height", c.height);
        ASSERT_TRUE(writeStoreText(text));
        makeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_EQ(form->size(), QSize(c.width, c.height).expandedTo(form->minimumSize()));
        ASSERT_TRUE(form->close());
    }
}

TEST_F(MainFormTest, AWaveWindowOpensAt640By408FrameIncludedWithItsWholeRulerInTheDefaultWorkspace) {
    GetGenData().Block.CompressedToTemp = 0;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->LargeBarShown());
    QTemporaryDir files;
    chosenNames.push_back(toneFile(files, "tone.wav"));
    form->Item("FileOpenItem")->trigger();
    ASSERT_EQ(GetShellFlags().WaveOpen, 1);
    auto* window = qobject_cast<QMdiSubWindow*>(GetShellFlags().WaveWindow->parentWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(640, 408));
    const QWidget* ruler = window->findChild<QWidget*>(QStringLiteral("TimeLine"));
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->height(), 32);
    const QWidget* workspace = form->Workspace()->viewport();
    const QRect shown(ruler->mapTo(workspace, QPoint(0, 0)), ruler->size());
    EXPECT_TRUE(workspace->rect().contains(shown)) << shown.y() << "+" << shown.height() << " in " << workspace->height();
}
