// The main window's workspace as the window commands leave it: Tile and the
// command line's arrangement keep the main window's size and every document
// window inside the workspace when they fit; in a small main window the
// scroll bars reach every window, Tile leaves every caption to click and
// Arrange a waveform; a stored place off the screen comes back on it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "main_form_fixture.h"
#include "title_bar_geometry.h"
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

// A wave file (when `wave`), `songs` MIDI files and `gs` GS files in `files`, in that order.
QStringList layoutFiles(const QTemporaryDir& files, bool wave, int songs, int gs) {
    QStringList paths;
    if (wave) paths << toneFile(files, "tone.wav");
    for (int i = 0; i < songs; ++i) paths << layoutSongFile(files, QStringLiteral("m%1.mid").arg(i));
    for (int i = 0; i < gs; ++i) paths << layoutGsFile(files, QStringLiteral("g%1.gs").arg(i));
    return paths;
}

// The middle of the caption's text, in the frame's coordinates.
QPoint captionText(const QMdiSubWindow* window) { return TitleBarControl(window, QStyle::SC_TitleBarLabel).center(); }

// Whether a click at `at` (in the viewport's coordinates) lands on `widget`
// or on something inside it, nothing lying over it.
bool clickReaches(const QWidget& viewport, QPoint at, const QWidget* widget) {
    if (!viewport.rect().contains(at)) return false;
    const QWidget* hit = viewport.childAt(at);
    return hit && (hit == widget || widget->isAncestorOf(hit));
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
        const QStringList paths = layoutFiles(files, c.wave, c.songs, c.gs);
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
                // Nothing of it cut off by its frame.
                const QWidget* frame = GetShellFlags().WaveWindow->parentWidget();
                EXPECT_TRUE(frame->rect().contains(QRect(waveform->mapTo(frame, QPoint(0, 0)), waveform->size())));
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
    // the top left, each one in front a caption lower than the one behind,
    // every caption in view to click.
    const QSize big = form->size();
    const int spareHeight = form->height() - form->Workspace()->viewport()->height();
    form->resize(windows.front()->width() + 60, spareHeight + windows.front()->height() * 3 / 2);
    form->Item("WindowTileItem")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.back()->pos(), QPoint(0, 0));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QPoint caption = windows[i]->pos() + captionText(windows[i]);
        EXPECT_TRUE(clickReaches(*form->Workspace()->viewport(), caption, windows[i])) << i;
        if (i + 1 < windows.size()) {
            EXPECT_EQ(windows[i]->pos(), windows[i + 1]->pos() + QPoint(1, 1) * TitleBarHeight(windows[i])) << i;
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

namespace {

// The offset of each new document window from the one before: a caption
// and a frame.
int captionAndFrame(const QMdiSubWindow* window) {
    return TitleBarHeight(window) + window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
}

QMdiSubWindow* frontWindow(const TMainForm& form) { return form.Workspace()->documentWindows().front(); }

}  // namespace

// Started with a MIDI file, then File > Open of a recording: the wave window
// used to open beside the MIDI window, its caption buttons and its "Length:"
// read-out past the workspace's right edge and scroll bars showing. It opens
// at the next cascade place, which for its 408 pixels in the first-sized
// workspace is the top left again.
TEST_F(MainFormTest, AWaveWindowOpenedBesideAMidiWindowLiesWhollyInTheWorkspaceAtTheNextCascadePlace) {
    GetGenData().Block.CompressedToTemp = 0;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTemporaryDir files;
    form->OpenCommandLineFiles({layoutSongFile(files, "song.mid")});
    QCoreApplication::processEvents();
    const QMdiSubWindow* midi = frontWindow(*form);
    EXPECT_EQ(midi->pos(), QPoint(0, 0));
    chosenNames.push_back(toneFile(files, "song.wav"));
    form->Item("FileOpenItem")->trigger();
    ASSERT_EQ(GetShellFlags().WaveOpen, 1);
    QCoreApplication::processEvents();
    const QMdiSubWindow* wave = frontWindow(*form);
    ASSERT_EQ(wave->widget(), GetShellFlags().WaveWindow);
    const QRect workspace = form->Workspace()->viewport()->rect();
    ASSERT_GT(captionAndFrame(wave) + wave->height(), workspace.height());
    EXPECT_EQ(wave->pos(), QPoint(0, 0));
    EXPECT_TRUE(workspace.contains(wave->geometry()))
        << wave->x() << "," << wave->y() << " " << wave->width() << "x" << wave->height() << " in " << workspace.width()
        << "x" << workspace.height();
    EXPECT_FALSE(form->Workspace()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form->Workspace()->verticalScrollBar()->isVisible());
    const auto* length = GetShellFlags().WaveWindow->findChild<QWidget*>(QStringLiteral("Label3"));
    ASSERT_NE(length, nullptr);
    EXPECT_TRUE(workspace.contains(QRect(length->mapTo(form->Workspace()->viewport(), QPoint(0, 0)), length->size())));
}

// File > Open, one file after another, in the first-sized main window: each
// new window a caption and a frame down and right of the one opened before
// it, back at the top left where it would not lie wholly in the workspace.
TEST_F(MainFormTest, FilesOpenedOneAfterAnotherCascadeInsideTheWorkspace) {
    GetGenData().Block.CompressedToTemp = 0;
    GetGenData().Block.AskCloseWave = 0;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTemporaryDir files;
    const struct {
        QString path;
        int steps;  // its place, in steps down and right from the top left
    } opens[] = {
        {layoutSongFile(files, "m0.mid"), 0},
        {layoutSongFile(files, "m1.mid"), 1},
        {layoutGsFile(files, "g0.gs"), 2},
        {toneFile(files, "tone.wav"), 0},
        {layoutSongFile(files, "m2.mid"), 1},
        {layoutGsFile(files, "g1.gs"), 2},
        {toneFile(files, "tone2.wav"), 0},
    };
    for (const auto& open : opens) {
        SCOPED_TRACE(open.path.toStdString());
        chosenNames.push_back(open.path);
        form->Item("FileOpenItem")->trigger();
        QCoreApplication::processEvents();
        const QMdiSubWindow* window = frontWindow(*form);
        ASSERT_TRUE(window->widget()->windowTitle().contains(QFileInfo(open.path).fileName()));
        EXPECT_EQ(window->pos(), QPoint(1, 1) * captionAndFrame(window) * open.steps)
            << window->x() << "," << window->y();
        const QRect workspace = form->Workspace()->viewport()->rect();
        EXPECT_TRUE(workspace.contains(window->geometry()))
            << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    }
}

namespace {

// A wave window and two results, a MIDI and a GS window, opened in the main
// window at its first size, which the user then makes 500 x 350.
class SmallMainWindowTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        GetGenData().Block.CompressedToTemp = 0;
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->OpenCommandLineFiles({toneFile(files, "tone.wav"), layoutSongFile(files, "song.mid"), layoutGsFile(files, "song.gs")});
        ASSERT_EQ(GetShellFlags().WaveOpen, 1);
        ASSERT_EQ(form->Workspace()->subWindowList().size(), 3);
        form->resize(500, 350);
        form->activateWindow();  // a click activates a document window by its focus
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The scroll bars show or hide on a queued call after the resize;
        // the wait above returns at once when the window was active already.
        QCoreApplication::processEvents();
    }
    ui::MdiArea& workspace() const { return *form->Workspace(); }
    QWidget& viewport() const { return *form->Workspace()->viewport(); }
    QMdiSubWindow* waveWindow() const { return qobject_cast<QMdiSubWindow*>(GetShellFlags().WaveWindow->parentWidget()); }
    QWidget* waveform() const { return GetShellFlags().WaveWindow->findChild<QWidget*>(QStringLiteral("PaintBox1")); }
    // Scrolls by as much as the scroll bars let it, and says where `at` (in
    // the viewport's coordinates) then is.
    QPoint scrolledBy(QPoint by, QPoint at) const {
        const QPoint before(workspace().horizontalScrollBar()->value(), workspace().verticalScrollBar()->value());
        workspace().horizontalScrollBar()->setValue(before.x() + by.x());
        workspace().verticalScrollBar()->setValue(before.y() + by.y());
        QCoreApplication::processEvents();
        const QPoint after(workspace().horizontalScrollBar()->value(), workspace().verticalScrollBar()->value());
        return at - (after - before);
    }
    bool clickReaches(QPoint at, const QWidget* widget) const { return ::clickReaches(viewport(), at, widget); }

    QTemporaryDir files;
};

}  // namespace

TEST_F(SmallMainWindowTest, ScrollBarsShowTheWindowsBeyondTheEdgesAndReachEachOne) {
    EXPECT_TRUE(workspace().horizontalScrollBar()->isVisible() || workspace().verticalScrollBar()->isVisible());
    for (QMdiSubWindow* window : workspace().subWindowList()) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const QPoint corner = scrolledBy(window->pos(), window->pos());
        EXPECT_EQ(window->pos(), corner);
        EXPECT_TRUE(viewport().rect().contains(QRect(corner, window->size().boundedTo(viewport().size()))))
            << corner.x() << "," << corner.y() << " in " << viewport().width() << "x" << viewport().height();
        EXPECT_TRUE(clickReaches(corner + captionText(window), window));
    }
}

TEST_F(SmallMainWindowTest, TileLeavesEveryCaptionInViewToTakeAClick) {
    const QList<QMdiSubWindow*> windows = workspace().subWindowList();
    for (QMdiSubWindow* active : windows)
        for (QMdiSubWindow* window : windows) {
            SCOPED_TRACE("active: " + active->windowTitle().toStdString() + ", clicked: " + window->windowTitle().toStdString());
            workspace().setActiveSubWindow(active);
            form->Item("WindowTileItem")->trigger();
            QCoreApplication::processEvents();
            const QPoint caption = window->pos() + captionText(window);
            ASSERT_TRUE(clickReaches(caption, window)) << caption.x() << "," << caption.y();
            QTest::mouseClick(window, Qt::LeftButton, {}, captionText(window));
            EXPECT_EQ(workspace().activeSubWindow(), window);
        }
}

TEST_F(SmallMainWindowTest, ArrangeLeavesAWaveformToClickAndScrollsToItInAnEvenSmallerOne) {
    for (const QSize size : {QSize(500, 350), QSize(420, 220)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QCoreApplication::processEvents();
        GetShellFlags().WaveWindow->SelStart = 0;
        form->Item("WindowNewArrange")->trigger();
        QCoreApplication::processEvents();
        QWidget* box = waveform();
        ASSERT_NE(box, nullptr);
        // The whole waveform inside its frame, none of it cut off.
        EXPECT_GE(box->width(), 160);
        EXPECT_GE(box->height(), 64);
        const QRect inFrame(box->mapTo(waveWindow(), QPoint(0, 0)), box->size());
        EXPECT_TRUE(waveWindow()->rect().contains(inFrame))
            << inFrame.y() << "+" << inFrame.height() << " in " << waveWindow()->height();
        EXPECT_EQ(waveWindow()->pos(), QPoint(0, 0));
        // The waveform's middle, scrolled to the viewport's middle as far as
        // the scroll bars go.
        const QPoint middle = box->mapTo(&viewport(), box->rect().center());
        const QPoint shown = scrolledBy(middle - viewport().rect().center(), middle);
        ASSERT_TRUE(clickReaches(shown, box)) << shown.x() << "," << shown.y();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        EXPECT_GT(GetShellFlags().WaveWindow->SelStart, 0);
    }
}

// The main window at its first size and a little larger, as a new user has
// it: the recording and its recognition lie side by side in rows whichever
// is active, the wave window's read-outs whole in its row; two MIDI and two
// GS windows fit in no rows there, and stack.
TEST_F(MainFormTest, TileLaysARecordingAndItsRecognitionApartInTheFirstSizedMainWindow) {
    GetGenData().Block.CompressedToTemp = 0;
    const struct {
        const char* what;
        bool wave;
        int songs;
        int gs;
        bool apart;
    } sets[] = {
        {"the recording, its GS data and its MIDI file", true, 1, 1, true},
        {"two MIDI and two GS windows", false, 2, 2, false},
    };
    for (const QSize size : {QSize(871, 530), QSize(900, 600)})
        for (const auto& set : sets) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " + set.what);
            makeForm();
            form->resize(size);
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            QTemporaryDir files;
            const QStringList paths = layoutFiles(files, set.wave, set.songs, set.gs);
            form->OpenCommandLineFiles(paths);
            ASSERT_EQ(form->Workspace()->subWindowList().size(), paths.size());
            for (QMdiSubWindow* active : form->Workspace()->subWindowList()) {
                SCOPED_TRACE("active: " + active->windowTitle().toStdString());
                form->Workspace()->setActiveSubWindow(active);
                form->Item("WindowTileItem")->trigger();
                QCoreApplication::processEvents();
                EXPECT_EQ(form->size(), size);
                const QList<QMdiSubWindow*> windows = form->Workspace()->documentWindows();
                ASSERT_EQ(windows.front(), active);
                // Apart, the active one at the top left; else stacked from the top left,
                // each one in front a caption lower than the one behind.
                EXPECT_EQ((set.apart ? active : windows.back())->pos(), QPoint(0, 0));
                for (qsizetype i = 0; i < windows.size(); ++i) {
                    const QPoint caption = windows[i]->pos() + captionText(windows[i]);
                    EXPECT_TRUE(clickReaches(*form->Workspace()->viewport(), caption, windows[i])) << i;
                    if (!set.apart) {
                        if (i + 1 < windows.size()) {
                            EXPECT_EQ(windows[i]->pos(), windows[i + 1]->pos() + QPoint(1, 1) * TitleBarHeight(windows[i])) << i;
                        }
                        continue;
                    }
                    EXPECT_TRUE(form->Workspace()->viewport()->rect().contains(windows[i]->geometry())) << i;
                    for (qsizetype j = i + 1; j < windows.size(); ++j) {
                        EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " and " << j;
                    }
                }
                if (set.wave) {
                    const QWidget* waveform = GetShellFlags().WaveWindow->findChild<QWidget*>(QStringLiteral("PaintBox1"));
                    ASSERT_NE(waveform, nullptr);
                    EXPECT_GE(waveform->width(), 160);
                    EXPECT_GE(waveform->height(), 64);
                    for (const char* name : {"Label1", "Label2", "Label3"}) {
                        const auto* readOut = GetShellFlags().WaveWindow->findChild<QWidget*>(QString::fromLatin1(name));
                        ASSERT_NE(readOut, nullptr) << name;
                        EXPECT_TRUE(readOut->parentWidget()->rect().contains(readOut->geometry())) << name;
                        EXPECT_LE(readOut->sizeHint().width(), readOut->width()) << name;
                    }
                }
            }
            ASSERT_TRUE(form->close());
            form.reset();
            GetShellFlags().WaveOpen = 0;
        }
}
