// The borders of the document windows in the main window's workspace: what
// each kind lets the user do with its frame, how it looks minimised, and
// what the Window menu's arrangements leave of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "main_form_fixture.h"
#include "title_bar_geometry.h"
#include "app/ui/mdi_area.h"
#include "app/windows/wave_child.h"
#include "support/midi_song.h"
#include "../windows/gs_document.h"

namespace {

// The folder must stay the first member, because the three paths are built from it as the members
// are initialised.
struct DocumentFiles {
    QTemporaryDir folder;
    QString wave = toneFile(folder, "tone.wav");
    QString midi = folder.filePath("song.mid");
    QString gs = folder.filePath("take.gs");

    // Writes a short MIDI song and saves a GS document. The test expects save to return 0.
    DocumentFiles() {
        QFile song(midi);
        EXPECT_TRUE(song.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> bytes = testsig::TimedSong({{0, 60}, {500, 64}}, 3000);
        song.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        EXPECT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(gs).constData()), 0);
    }
};

// Looks up a document's frame by its widget's window title. The tests pass a file path, because
// that is what the title holds. When no frame matches, it records a non-fatal failure and returns
// null for the caller to assert on.
QMdiSubWindow* frameOf(const TMainForm& form, const QString& caption) {
    for (QMdiSubWindow* window : form.Workspace()->subWindowList())
        if (window->widget()->windowTitle() == caption) return window;
    ADD_FAILURE() << "no window " << caption.toStdString();
    return nullptr;
}

// Drags the frame's bottom right corner by `by`, as the user's mouse would.
void dragCorner(QMdiSubWindow* window, QPoint by) {
    // Two pixels in from the bottom right corner, inside the frame's resize grip.
    const QPoint corner(window->width() - 2, window->height() - 2);
    QTest::mousePress(window, Qt::LeftButton, {}, corner);
    // The halfway move gives the frame a drag in two steps, as a real mouse would.
    QTest::mouseMove(window, corner + by / 2);
    QTest::mouseMove(window, corner + by);
    QTest::mouseRelease(window, Qt::LeftButton, {}, corner + by);
}

class WindowBordersTest : public MainFormTest {
protected:
    // The form is shown and exposed before the files open, so the frames get real geometry. The
    // three files then open as they would from the command line.
    void SetUp() override {
        MainFormTest::SetUp();
        GetGenData().Block.CompressedToTemp = 0;
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->OpenCommandLineFiles({files.wave, files.midi, files.gs});
        // The shell's flag confirms that the wave window opened.
        ASSERT_EQ(GetShellFlags().WaveOpen, 1);
    }
    DocumentFiles files;
};

}  // namespace

// A fixed border must not change size when its corner is dragged, nor maximise on a double click
// on the caption.
TEST_F(WindowBordersTest, GSAndMIDIWindowsHaveOneFixedBorderWithTheSystemMenuAndAMinimiseBox) {
    for (const QString& path : {files.midi, files.gs}) {
        SCOPED_TRACE(path.toStdString());
        QMdiSubWindow* window = frameOf(*form, path);
        ASSERT_NE(window, nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        const QSize designed = window->size();
        dragCorner(window, QPoint(150, 120));
        EXPECT_EQ(window->size(), designed);
        // A double click on the caption maximises a window that may be.
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, TitleBarHeight(window) / 2));
        EXPECT_FALSE(window->isMaximized());
        EXPECT_EQ(window->size(), designed);
    }
}

// In a workspace, a maximised state normally passes to the window activated next. The GS window
// must not take it and must keep its designed size.
TEST_F(WindowBordersTest, AMaximisedWaveWindowStaysAloneWhenAGSWindowIsActivated) {
    QMdiSubWindow* wave = frameOf(*form, files.wave);
    QMdiSubWindow* gs = frameOf(*form, files.gs);
    ASSERT_TRUE(wave && gs);
    const QSize designed = gs->size();
    form->Workspace()->setActiveSubWindow(wave);
    wave->showMaximized();
    form->Workspace()->setActiveSubWindow(gs);
    EXPECT_FALSE(gs->isMaximized());
    EXPECT_EQ(gs->size(), designed);
}

// After minimising and arranging, each frame must still show its title bar, a caption at least
// eight average characters wide, and a restore button inside the frame. Each frame must also lie
// within the viewport. Restoring the windows must give back their sizes from before.
TEST_F(WindowBordersTest, MinimisedWindowsShowTheirCaptionAndRestoreButtonAndComeBackAtTheirSize) {
    std::map<QMdiSubWindow*, QSize> before;
    for (QMdiSubWindow* window : form->Workspace()->subWindowList()) before[window] = window->size();
    form->Item("WindowMinimizeItem")->trigger();
    form->Item("WindowArrangeItem")->trigger();
    for (const QString& path : {files.wave, files.midi, files.gs}) {
        SCOPED_TRACE(path.toStdString());
        QMdiSubWindow* window = frameOf(*form, path);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isMinimized());
        EXPECT_GE(window->height(), TitleBarHeight(window));
        const QRect caption = TitleBarControl(window, QStyle::SC_TitleBarLabel);
        const QRect restore = TitleBarControl(window, QStyle::SC_TitleBarNormalButton);
        EXPECT_GE(caption.width(), window->fontMetrics().averageCharWidth() * 8);
        EXPECT_TRUE(restore.isValid());
        EXPECT_TRUE(window->rect().contains(restore));
        EXPECT_TRUE(form->Workspace()->viewport()->rect().contains(window->geometry()));
    }
    for (const auto& [window, size] : before) {
        window->showNormal();
        EXPECT_EQ(window->size(), size) << window->windowTitle().toStdString();
    }
}

// Cascading must leave every frame at its size, and the waveform area must stay at least 100
// pixels tall.
TEST_F(WindowBordersTest, CascadeKeepsEveryWindowAtASizeWhereItsContentShows) {
    QMdiSubWindow* wave = frameOf(*form, files.wave);
    ASSERT_NE(wave, nullptr);
    std::map<QMdiSubWindow*, QSize> before;
    for (QMdiSubWindow* window : form->Workspace()->subWindowList()) before[window] = window->size();
    form->Item("WindowCascadeItem")->trigger();
    for (const auto& [window, size] : before) EXPECT_EQ(window->size(), size) << window->windowTitle().toStdString();
    const auto* child = dynamic_cast<TWaveChild*>(wave->widget());
    ASSERT_NE(child, nullptr);
    EXPECT_GE(child->findChild<QWidget*>("PaintBox1")->height(), 100);
}

// The drag of -2000 in both directions shrinks the frame as far as it can go. A height under 408
// shows that it did shrink, while the waveform area keeps at least 200 by 40 pixels.
TEST_F(WindowBordersTest, DraggingTheWaveWindowSmallKeepsItsWaveformInSight) {
    QMdiSubWindow* wave = frameOf(*form, files.wave);
    ASSERT_NE(wave, nullptr);
    dragCorner(wave, QPoint(-2000, -2000));
    EXPECT_LT(wave->height(), 408);
    EXPECT_GE(wave->widget()->findChild<QWidget*>("PaintBox1")->height(), 40);
    EXPECT_GE(wave->widget()->findChild<QWidget*>("PaintBox1")->width(), 200);
}
