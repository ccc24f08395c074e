/*
 * Checks the GS document window. An opened file gives the window title, a length line and a
 * picture, and a damaged or missing file throws a C string. Data with no frames draws black, and
 * Save As writes a file that reads back identically. A save onto a read-only file fails and keeps
 * the file. A double-click hands the window to the host's processing, and a string thrown there is
 * shown as an error while the window stays open. The fixture provides a temporary folder, a log of
 * the boxes shown, and turns the save question back on around each test.
 */
#include "app/windows/gs_child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "app/store/gen_data.h"
#include "app/ui/canvas.h"
#include "app/windows/fake_child_host.h"
#include "app/windows/gs_document.h"
#include "support/checks_in_child.h"
#include "support/temp_dir.h"
#include "tests/app/ui/message_log.h"
#include "tests/app/ui/qt_text.h"

namespace {

// 300 frames of 441 samples, quiet but for one loud cell in the last frame.
std::unique_ptr<hfguess> SixSecondsOfGS() {
    auto gs = MakeGS(300, 441, -3000);
    // One loud cell in the last frame, so the picture differs from black only where that frame is
    // drawn.
    gs->frame(299).level[83] = 2000;
    return gs;
}

void ExpectSameGS(hfguess& a, hfguess& b) {
    ASSERT_EQ(a.count, b.count);
    ASSERT_EQ(a.step, b.step);
    for (int32_t f = 0; f < a.count; ++f) {
        ASSERT_EQ(a.frame(f).start, b.frame(f).start) << f;
        ASSERT_EQ(a.frame(f).length, b.frame(f).length) << f;
        for (int band = 0; band < semitone_bands; ++band) ASSERT_EQ(a.frame(f).level[band], b.frame(f).level[band]) << f;
    }
}

class GSChildTest : public ::testing::Test {
protected:
    void SetUp() override { GetGenData().Block.AskSaveGs = 1; }
    void TearDown() override { GetGenData().Block.AskSaveGs = 1; }
    // Writes the data with the document's own save and returns the path, so a window can open it.
    std::string Saved(hfguess& gs, const std::string& name) {
        const std::string path = dir_.file(name);
        EXPECT_EQ(gs.save(path.c_str()), 0);
        return path;
    }

    FakeChildHost host_;
    testsig::TempDir dir_;
    MessageLog messages_;
};

}  // namespace

TEST_F(GSChildTest, AnOpenedFileShowsItsPathItsLengthLineAndItsPicture) {
    auto gs = SixSecondsOfGS();
    const std::string path = Saved(*gs, "song.gs");
    {
        TGSChild child(host_, q(path));
        EXPECT_EQ(child.Kind, ckGS);
        EXPECT_EQ(child.Saved, 1);
        EXPECT_EQ(child.windowTitle(), q(path));
        EXPECT_EQ(child.DisplayName, q(path));
        // 300 frames at 20 ms each give 6 s.
        EXPECT_EQ(child.TimeTickLabel()->text(), QStringLiteral("Length: 6 s   Time Tick: 20 ms"));
        const QImage& picture = child.View()->gsPicture();
        // The loud cell appears at column 449 of row 0, and the quiet cells read 0.
        EXPECT_EQ(ui::fromQRgb(picture.pixel(449, 0)), 0xfe00u);
        EXPECT_EQ(ui::fromQRgb(picture.pixel(0, 0)), 0u);
        // On screen the picture is stretched over the box without smoothing.
        child.show();
        const QImage shown = child.View()->grab().toImage();
        // Stretching without smoothing keeps the rightmost screen column exactly the loud cell's
        // value instead of a blend with its neighbours.
        EXPECT_EQ(ui::fromQRgb(shown.pixel(shown.width() - 1, 0)), 0xfe00u);
        EXPECT_EQ(ui::fromQRgb(shown.pixel(0, 0)), 0u);
    }
    // The opened file counts as saved, so closing it enters the file in the recent files.
    EXPECT_EQ(host_.recent, QStringList{q(path)});
}

TEST_F(GSChildTest, ADamagedFileIsRefusedWithItsTextAndEntersNoRecentFile) {
    const std::string path = dir_.file("damaged.gs");
    testsig::write_bytes(path, {'n', 'o', 't', ' ', 'G', 'S'});
    // A file that is not GS and a file that does not exist both give the same thrown text.
    for (const std::string& name : {path, dir_.file("missing.gs")}) {
        try {
            TGSChild child(host_, q(name));
            ADD_FAILURE() << "opened " << name;
        } catch (const char* text) {
            EXPECT_STREQ(text, "Error reading GS file (May be wrong version)");
        }
    }
    EXPECT_TRUE(host_.recent.isEmpty());
}

TEST_F(GSChildTest, DataWithoutFramesShowsABlackPicture) {
    // With zero frames, the length is 0 s.
    auto child = std::make_unique<TGSChild>(host_, QStringLiteral("empty"), MakeGS(0, 441));
    EXPECT_EQ(child->TimeTickLabel()->text(), QStringLiteral("Length: 0 s   Time Tick: 20 ms"));
    const QImage& picture = child->View()->gsPicture();
    for (int row = 0; row < picture.height(); ++row)
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(ui::fromQRgb(picture.pixel(x, row)), 0u);
    child->show();
    EXPECT_EQ(ui::fromQRgb(child->View()->grab().toImage().pixel(10, 10)), 0u);
}

TEST_F(GSChildTest, SaveAsWritesAFileThatReadsBackIdentical) {
    auto original = SixSecondsOfGS();
    const std::string path = dir_.file("result.gs");
    {
        TGSChild child(host_, QStringLiteral("take"), SixSecondsOfGS());
        EXPECT_TRUE(child.Save(q(path)));
        EXPECT_EQ(child.Saved, 1);
        EXPECT_EQ(child.FileName, q(path));
        EXPECT_EQ(child.windowTitle(), q(path));
        EXPECT_TRUE(messages_.shown.empty());
        hfguess back;
        ASSERT_EQ(back.load(path.c_str()), 0);
        ExpectSameGS(back, *original);
        // Reopening the written file must draw the same picture as the window that wrote it.
        TGSChild reopened(host_, q(path));
        EXPECT_EQ(reopened.View()->gsPicture(), child.View()->gsPicture());
    }
    // Both windows, the saved one and the reopened one, enter the path when destroyed, so it
    // appears twice.
    EXPECT_EQ(host_.recent, (QStringList{q(path), q(path)}));
    // The save leaves nothing behind in the folder except the file itself.
    EXPECT_EQ(dir_.entries(), (std::set<std::string>{"result.gs"}));
}

// Root may write any file: the save runs as nobody then, in a folder open to
// every user, over a file of root's. The window is made before, and the save
// and what it shows are checked in the child; the file afterwards.
TEST_F(GSChildTest, ASaveOntoAReadOnlyFileKeepsItAndSaysSo) {
    testsig::TempDir open(testsig::TempReach::every_user);
    auto earlier = MakeGS(10, 441, 5);
    const std::string path = open.file("locked.gs");
    ASSERT_EQ(earlier->save(path.c_str()), 0);
    const auto before = testsig::read_bytes(path);
    // Makes the file read-only; the chmod must succeed for the test to mean anything.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const bool as_nobody = testsig::checks_run_as_nobody();
    if (as_nobody) {
        // When the checks run as nobody, the folder is opened to every user, so the save still
        // fails because of the file's read-only mode.
        ASSERT_EQ(::chmod(open.path().c_str(), 0777), 0);
    }
    TGSChild child(host_, QStringLiteral("take"), SixSecondsOfGS());
    // The save and its message are checked in a child process, as nobody when as_nobody is set.
    // The file is checked afterwards, back in the test itself.
    testsig::check_in_child(
        [&] {
            EXPECT_FALSE(child.Save(q(path)));
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0].second, QStringLiteral("GS writing failed"));
            EXPECT_EQ(child.Saved, 0);
        },
        as_nobody);
    EXPECT_EQ(testsig::read_bytes(path), before);
}

TEST_F(GSChildTest, ADoubleClickRunsTheRecognitionAndAFailureLeavesTheWindowOpen) {
    TGSChild child(host_, QStringLiteral("take"), SixSecondsOfGS());
    child.show();
    // The first double-click only records the window with the host, because no process function is
    // set yet.
    QTest::mouseDClick(child.View(), Qt::LeftButton);
    ASSERT_EQ(host_.processed.size(), 1u);
    EXPECT_EQ(host_.processed[0], &child);
    // From here processing throws a C string, which the window must catch and show.
    host_.process = [] { throw "Nothing to process"; };
    QTest::mouseDClick(child.View(), Qt::LeftButton);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, QStringLiteral("Error in conversion process"));
    EXPECT_EQ(messages_.shown[0].second, QStringLiteral("Nothing to process"));
    // The failure leaves the window shown.
    EXPECT_TRUE(child.isVisible());
}
