#include "app/windows/wave_child.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/program_devices.h"
#include "app/store/gen_data.h"
#include "app/ui/fit_path.h"
#include "app/windows/fake_child_host.h"
#include "platform/virtual/virtual_wave_out.h"
#include "support/doubles/failing_wave_devices.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "support/wave_file.h"
#include "tests/app/ui/message_log.h"
#include "tests/app/ui/qt_text.h"

using namespace std::chrono_literals;

namespace {

constexpr uint64_t kStep = 512;
// A point beyond the screen, where no window lies.
const QPoint kOffEveryWindow(3000, 3000);
// The wave window's width inside its frame where Tile lays it beside the
// GS window in the main window at its first size, 871 x 530.
constexpr int kTiledWidth = 405;

// A wave window over the virtual wave output, with the notices' pump as the
// program makes it. Files are 22050 Hz mono 16 bits, so the player plays
// them as they are and the bytes played are the file's own.
class WaveChildTest : public ::testing::Test {
protected:
    void SetUp() override { GetGenData().Block.WaveDevice = 0; }
    void TearDown() override { GetGenData() = wGenData(); }

    WaveChildServices Services() { return WaveChildServices{out_, notify_, windows_, flags_}; }

    // A file of `count` samples, each a value of its own (a ramp), or silence.
    std::string WaveFile(const std::string& name, int count, bool silent = false) {
        samples_.assign(size_t(count), 0);
        if (!silent)
            for (int i = 0; i < count; ++i) samples_[size_t(i)] = int16_t(i % 30000 - 15000);
        const std::string path = dir_.file(name);
        EXPECT_TRUE(testsig::write_wave_file(path, samples_, 22050, 1));
        return path;
    }
    std::unique_ptr<TWaveChild> Open(const std::string& path) {
        auto file = std::make_unique<hfile>(hstring(path.c_str()));
        return std::make_unique<TWaveChild>(host_, Services(), file);
    }
    // The opening's text, with the file object still the caller's.
    std::string Refusal(const std::string& path) {
        auto file = std::make_unique<hfile>(hstring(path.c_str()));
        try {
            TWaveChild child(host_, Services(), file);
        } catch (const char* text) {
            EXPECT_TRUE(file != nullptr);
            return text;
        } catch (const std::runtime_error& failure) {
            EXPECT_TRUE(file != nullptr);
            return failure.what();
        }
        return "opened";
    }
    std::vector<uint8_t> Frames(int first, int end) const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples_.data());
        return std::vector<uint8_t>(bytes + first * 2, bytes + end * 2);
    }
    static int MsFrames(int64_t samples) {  // what the player plays of a window position
        const int64_t ms = samples * 1000 / 22050;
        return int(ms * 22050 / 1000);
    }
    void Deliver() {
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
    }
    // Lets `frames` pass on the device, waiting for the player to queue them.
    void Pass(uint64_t frames) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (frames > 0 && std::chrono::steady_clock::now() < deadline) {
            const uint64_t played = out_.Consume(std::min(frames, kStep));
            frames -= played;
            if (played == 0) out_.WaitQueued(1, 5ms);
        }
        ASSERT_EQ(frames, 0u);
    }
    // Plays until the player has stopped, then delivers its end, which the
    // worker posts once it has closed the device.
    void PlayOut(TWaveChild& child) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Whatever is queued is played before the state counts, so no
        // frame of this playback is left for the next one to meet.
        while (std::chrono::steady_clock::now() < deadline) {
            if (out_.Consume(kStep) > 0) continue;
            if (child.Player().GetState() == TWavePlayer::Stopped) break;
            out_.WaitQueued(1, 2ms);
        }
        ASSERT_EQ(child.Player().GetState(), TWavePlayer::Stopped);
        ASSERT_TRUE(testsig::wait_for([&] {
            Deliver();
            return !child.Playing();
        })) << "waited for the end of play to reach the window";
    }
    static void SelectByClicks(TWaveChild& child, int leftX, int rightX) {
        child.PaintBox1MouseDown(Qt::LeftButton, leftX);
        child.PaintBox1MouseDown(Qt::RightButton, rightX);
    }
    static bool ShowsStopped(const TWaveChild& child) {
        return child.PlayButton()->isEnabled() && child.PlayAllButton()->isEnabled() &&
               !child.PauseButton()->isEnabled() && !child.StopButton()->isEnabled();
    }
    // 32000 samples in a box 500 pixels wide: 64 samples a pixel, exactly.
    std::unique_ptr<TWaveChild> Ruled(bool silent = false) {
        auto child = Open(WaveFile("ruled.wav", 32000, silent));
        child->PaintBox1()->setFixedSize(500, 200);
        child->PaintBox1()->resize(500, 200);
        return child;
    }

    testsig::TempDir dir_;
    testsig::Samples samples_;
    VirtualWaveOutSystem out_{{"Virtual Wave Out"}};
    NotifyQueue notify_;
    ui::WindowRegistry windows_;
    ui::NoticePump pump_{notify_, windows_};
    ShellFlags flags_;
    FakeChildHost host_;
    MessageLog messages_;
};

}  // namespace

TEST_F(WaveChildTest, TwoHundredSamplesOpenAndOneHundredNinetyNineAreTooShort) {
    const std::string shortest = WaveFile("200.wav", 200);
    {
        auto file = std::make_unique<hfile>(hstring(shortest.c_str()));
        TWaveChild child(host_, Services(), file);
        EXPECT_EQ(file, nullptr);  // the window took it
        ASSERT_NE(child.SourceFile(), nullptr);
        EXPECT_EQ(child.Kind, ckWave);
        EXPECT_EQ(child.Saved, 1);
        EXPECT_EQ(child.FileName, q(shortest));
        EXPECT_EQ(child.windowTitle(), q(shortest));
        EXPECT_EQ(child.helpContext(), 10650);
        EXPECT_EQ(child.Length(), 200);
        EXPECT_EQ(child.SelStart, 0);
        EXPECT_EQ(child.SelEnd, 199);
        EXPECT_EQ(child.Label1()->text(), "Start: 0.00 s.");
        EXPECT_EQ(child.Label2()->text(), "End: 0.01 s.");
        EXPECT_EQ(child.Label3()->text(), "Length: 0.01 s.");
        EXPECT_EQ(child.Timer1().interval(), 20);
        EXPECT_TRUE(child.Timer1().isActive());
        EXPECT_TRUE(ShowsStopped(child));
        EXPECT_EQ(flags_.WaveOpen, 1);
        EXPECT_EQ(flags_.WaveWindow, &child);
    }
    EXPECT_EQ(flags_.WaveOpen, 0);
    EXPECT_EQ(flags_.WaveWindow, nullptr);
    EXPECT_EQ(host_.recent, QStringList{q(shortest)});

    EXPECT_EQ(Refusal(WaveFile("199.wav", 199)), "Audio file is too short");
    EXPECT_EQ(flags_.WaveOpen, 0);
    EXPECT_EQ(host_.recent, QStringList{q(shortest)});
}

TEST_F(WaveChildTest, TheOpeningsTextsGoToTheHostWhileTheWindowIsNotPlacedYet) {
    QCursor::setPos(kOffEveryWindow);
    auto child = Open(WaveFile("tone.wav", 4000));
    // Once the display is ready the status line is the hint line again.
    EXPECT_EQ(host_.hints, (QStringList{"Opening File ...", "Preparing Display ...", ""}));
    EXPECT_EQ(child->PaintBox1()->statusTip(),
              "LeftMouseButton - Start of selection ,\nRightMouseButton - End of selection");
}

TEST_F(WaveChildTest, WhenTheOpeningEndsTheStatusLineShowsTheHintUnderThePointerAgain) {
    // Another window of the program: a group with a hint around a control
    // without one.
    QWidget group;
    group.setStatusTip(QStringLiteral("Number of channels"));
    group.setGeometry(300, 300, 100, 100);
    QWidget control(&group);
    control.setGeometry(0, 0, 100, 50);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    struct Case {
        QPoint pointer;
        QString hint;
    };
    for (const Case& c : {Case{QPoint(350, 320), QStringLiteral("Number of channels")}, Case{kOffEveryWindow, {}},
                          Case{QPoint(350, 380), QStringLiteral("Number of channels")}}) {
        QCursor::setPos(c.pointer);
        host_.hints.clear();
        auto child = Open(WaveFile("tone.wav", 4000));
        ASSERT_FALSE(host_.hints.isEmpty());
        EXPECT_EQ(host_.hints.back().toStdString(), c.hint.toStdString()) << c.pointer.x() << "," << c.pointer.y();
    }
    // An opening that fails gives the line back too.
    QCursor::setPos(kOffEveryWindow);
    host_.hints.clear();
    EXPECT_EQ(Refusal(WaveFile("199.wav", 199)), "Audio file is too short");
    EXPECT_EQ(host_.hints.join(" | ").toStdString(), "Opening File ... | ");
}

TEST_F(WaveChildTest, AFileThatCannotBeOpenedOrReadIsRefusedWithItsText) {
    const std::string text = dir_.file("notes.txt");
    testsig::write_bytes(text, {'n', 'o', 't', 'e', 's'});
    const std::string junk = dir_.file("junk.wav");
    testsig::write_bytes(junk, {'R', 'I', 'F', 'F', 0, 0});
    struct Case {
        std::string path;
        std::string text;
    };
    for (const Case& c : {Case{dir_.file("missing.wav"), "Error opening file"},
                          Case{junk, "Error opening file"},
                          Case{text, "This file type is not supported"}})
        EXPECT_EQ(Refusal(c.path), c.text) << c.path;
    EXPECT_EQ(flags_.WaveOpen, 0);
    EXPECT_TRUE(host_.recent.isEmpty());
}

TEST_F(WaveChildTest, ADeviceThatCannotBeSelectedRefusesTheWindowAndLeavesNoOpenWaveBehind) {
    const std::string path = WaveFile("tone.wav", 4000);
    GetGenData().Block.WaveDevice = 5;  // a card that is no longer there
    EXPECT_NE(Refusal(path), "opened");
    EXPECT_EQ(flags_.WaveOpen, 0);
    EXPECT_EQ(flags_.WaveWindow, nullptr);
    EXPECT_TRUE(host_.recent.isEmpty());
    GetGenData().Block.WaveDevice = 1;  // the first device
    EXPECT_EQ(Refusal(path), "opened");
}

TEST_F(WaveChildTest, ATemporaryFileStaysOutOfTheRecentFilesAndGoesWithTheWindow) {
    testsig::TempDir temp;
    set_temp_dir(hstring(temp.path().c_str()));
    std::unique_ptr<hfile> file = make_temp_file("w_", "wav");
    set_temp_dir(hstring(""));
    const std::string path = file->path().c_str();
    WaveFile("source.wav", 1000);
    ASSERT_TRUE(testsig::write_wave_file(path, samples_, 22050, 1));
    {
        TWaveChild child(host_, Services(), file);
        EXPECT_EQ(child.Saved, 0);
        EXPECT_TRUE(QFile::exists(q(path)));
    }
    EXPECT_FALSE(QFile::exists(q(path)));
    EXPECT_TRUE(host_.recent.isEmpty());
}

namespace {

// A file made the way the recorder makes its temporary recordings, in a
// folder of its own, holding `samples`.
std::unique_ptr<hfile> TemporaryFile(const testsig::TempDir& folder, const testsig::Samples& samples) {
    set_temp_dir(hstring(folder.path().c_str()));
    std::unique_ptr<hfile> file = make_temp_file("w_Rec", "wav");
    set_temp_dir(hstring(""));
    EXPECT_TRUE(testsig::write_wave_file(file->path().c_str(), samples, 22050, 1));
    return file;
}

}  // namespace

// A temporary recording is the user's only copy: closing asks, whatever the
// options say of MIDI and GS windows. Cancel keeps the window, No lets the
// file go with it, Yes saves a copy under the chosen name first.
TEST_F(WaveChildTest, ATemporaryRecordingAsksBeforeItClosesAndKeepsWhatTheAnswerSays) {
    GetGenData().Block.AskSaveMidi = 0;
    GetGenData().Block.AskSaveGs = 0;
    struct Case {
        int answer;
        bool closes;
        bool kept;
    };
    for (const Case& c : {Case{ui::mrCancel, false, false}, Case{ui::mrNo, true, false}, Case{ui::mrYes, true, true}}) {
        SCOPED_TRACE(c.answer);
        testsig::TempDir temp;
        WaveFile("source.wav", 1000);
        std::unique_ptr<hfile> file = TemporaryFile(temp, samples_);
        const std::string path = file->path().c_str();
        const std::vector<uint8_t> recorded = testsig::read_bytes(path);
        const std::string keptPath = dir_.file("take.wav");
        host_ = FakeChildHost();
        host_.answers = {c.answer};
        host_.saveNames = {q(keptPath)};
        QPointer<TWaveChild> child(new TWaveChild(host_, Services(), file, WaveSource::Recording));
        EXPECT_EQ(child->Saved, 0);
        EXPECT_TRUE(child->SavesDocument());
        EXPECT_EQ(child->close(), c.closes);
        EXPECT_EQ(host_.questions, QStringList{"Unsaved File|Save " + FitPathKeepingItsEnd(q(path), kShownNameWidth) +
                                               " ?\n\nThe recording is a temporary file: No deletes it."});
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(child.isNull(), c.closes);
        EXPECT_EQ(QFile::exists(q(path)), !c.closes);
        EXPECT_EQ(QFile::exists(q(keptPath)), c.kept);
        if (c.kept) {
            EXPECT_EQ(testsig::read_bytes(keptPath), recorded);
        }
        EXPECT_EQ(host_.recent, c.kept ? QStringList{q(keptPath)} : QStringList{});
        delete child;
        std::remove(keptPath.c_str());
    }
    EXPECT_TRUE(messages_.shown.empty());
}

// A copy of a compressed file or a CD track has its source on disk, and a
// recording made into a file the user chose is that file: both close
// without a question.
TEST_F(WaveChildTest, OnlyATemporaryRecordingAsksBeforeItCloses) {
    testsig::TempDir temp;
    WaveFile("chosen.wav", 1000);
    struct Case {
        std::unique_ptr<hfile> file;
        WaveSource source;
    };
    Case cases[] = {{TemporaryFile(temp, samples_), WaveSource::File},
                    {std::make_unique<hfile>(hstring(dir_.file("chosen.wav").c_str())), WaveSource::Recording}};
    for (Case& c : cases) {
        QPointer<TWaveChild> child(new TWaveChild(host_, Services(), c.file, c.source));
        EXPECT_FALSE(child->SavesDocument());
        EXPECT_TRUE(child->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(child.isNull());
    }
    EXPECT_TRUE(host_.questions.isEmpty());
}

// A recording that could not be saved stays the window's, which says so,
// asks again, and still plays what it recorded.
TEST_F(WaveChildTest, AFailedSaveOfATemporaryRecordingSaysSoAsksAgainAndStillPlays) {
    testsig::TempDir temp;
    WaveFile("source.wav", 4000);
    std::unique_ptr<hfile> file = TemporaryFile(temp, samples_);
    const std::string path = file->path().c_str();
    host_.answers = {ui::mrYes, ui::mrCancel};
    host_.saveNames = {q(dir_.file("no-such-folder/take.wav"))};
    TWaveChild child(host_, Services(), file, WaveSource::Recording);
    EXPECT_FALSE(child.close());
    EXPECT_EQ(host_.questions.size(), 2);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Error writing WAV file");
    EXPECT_EQ(messages_.shown[0].second, "WAV write failed.");
    EXPECT_EQ(child.Saved, 0);
    EXPECT_TRUE(QFile::exists(q(path)));
    child.PlayButton()->click();
    EXPECT_TRUE(child.Playing());
    EXPECT_TRUE(messages_.shown.size() == 1u);
    child.StopButton()->click();
}

TEST_F(WaveChildTest, TheDisplayHoldsFiveThousandPointsOfTheWholeFile) {
    auto child = Open(WaveFile("long.wav", 30001));
    const auto& points = child->Points();
    for (int i : {0, 1, 2500, 4999}) {
        const auto index = size_t(std::trunc(double(i) * 30001 * 0.0002));
        EXPECT_EQ(points[i], samples_[index] + 0x8000) << i;
    }
}

TEST_F(WaveChildTest, ClicksMoveTheReadOutsButNeverBringTheEndsWithinFiveHundredSamples) {
    auto child = Ruled();
    struct Case {
        Qt::MouseButton button;
        int x;
        int selStart;
        int selEnd;
        const char* start;
        const char* end;
        const char* length;
    };
    const Case cases[] = {
        {Qt::LeftButton, 100, 6400, 31999, "Start: 0.29 s.", "End: 1.45 s.", "Length: 1.16 s."},
        {Qt::RightButton, 300, 6400, 19200, "Start: 0.29 s.", "End: 0.87 s.", "Length: 0.58 s."},
        {Qt::LeftButton, 293, 6400, 19200, "Start: 0.29 s.", "End: 0.87 s.", "Length: 0.58 s."},  // 18752
        {Qt::LeftButton, 292, 18688, 19200, "Start: 0.85 s.", "End: 0.87 s.", "Length: 0.02 s."},
        {Qt::RightButton, 299, 18688, 19200, "Start: 0.85 s.", "End: 0.87 s.", "Length: 0.02 s."},  // 19136
        {Qt::MiddleButton, 10, 18688, 19200, "Start: 0.85 s.", "End: 0.87 s.", "Length: 0.02 s."},
        {Qt::LeftButton, 0, 0, 19200, "Start: 0.00 s.", "End: 0.87 s.", "Length: 0.87 s."},
    };
    for (const Case& c : cases) {
        child->PaintBox1MouseDown(c.button, c.x);
        EXPECT_EQ(child->SelStart, c.selStart) << c.x;
        EXPECT_EQ(child->SelEnd, c.selEnd) << c.x;
        EXPECT_EQ(child->Label1()->text(), c.start) << c.x;
        EXPECT_EQ(child->Label2()->text(), c.end) << c.x;
        EXPECT_EQ(child->Label3()->text(), c.length) << c.x;
    }
    child->PaintBox1MouseDown(Qt::LeftButton, 100);
    child->Label1()->click();
    EXPECT_EQ(child->SelStart, 0);
    child->Label2()->click();
    EXPECT_EQ(child->SelEnd, 31999);
    EXPECT_EQ(child->Label2()->text(), "End: 1.45 s.");
}

// The read-outs keep the places the form was drawn with at its own width
// and wider. Narrower, as Tile lays the wave window beside the GS window in
// the main window at its first size, each takes a third of the row, and
// the texts of an hour's recording show whole there, the two buttons still
// taking their clicks.
TEST_F(WaveChildTest, TheReadOutsShowAnHoursTextsWholeInATiledWindowAndKeepTheirPlacesFromTheFormsWidth) {
    // Declared first, so it goes last: the window leaves it before it goes.
    QWidget frame;
    auto child = Open(WaveFile("readouts.wav", 32000));
    child->setParent(&frame);
    frame.resize(800, 408);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QWidget* row = child->Label1()->parentWidget();
    const std::vector<QWidget*> readOuts{child->Label1(), child->Label2(), child->Label3()};
    const QRect drawn[] = {QRect(17, 2, 167, 30), QRect(212, 2, 166, 30), QRect(393, 7, 217, 20)};
    for (const int width : {610, 640, 800}) {  // 610: the right edge of Label3's place
        child->resize(width, 408);
        for (size_t i = 0; i < readOuts.size(); ++i) EXPECT_EQ(readOuts[i]->geometry(), drawn[i]) << width << ": " << i;
    }

    child->Label1()->setText(QStringLiteral("Start: 3599.99 s."));
    child->Label2()->setText(QStringLiteral("End: 3599.99 s."));
    child->Label3()->setText(QStringLiteral("Length: 3599.99 s."));
    for (const int width : {609, kTiledWidth}) {
        child->resize(width, 408);
        ASSERT_EQ(row->width(), width);
        for (size_t i = 0; i < readOuts.size(); ++i) {
            SCOPED_TRACE(std::to_string(width) + ": " + readOuts[i]->objectName().toStdString());
            EXPECT_EQ(readOuts[i]->x(), width * int(i) / 3);
            EXPECT_EQ(readOuts[i]->y(), drawn[i].y());
            EXPECT_TRUE(row->rect().contains(readOuts[i]->geometry()));
            EXPECT_LE(readOuts[i]->sizeHint().width(), readOuts[i]->width());
            if (i + 1 < readOuts.size()) {
                EXPECT_FALSE(readOuts[i]->geometry().intersects(readOuts[i + 1]->geometry()));
            }
        }
    }
    const auto clickInTheMiddleOf = [&](QWidget* button) {
        SelectByClicks(*child, 100, 300);
        ASSERT_GT(child->SelStart, 0);
        ASSERT_LT(child->SelEnd, child->Length() - 1);
        // What lies under the button's middle there is the button itself.
        ASSERT_EQ(frame.childAt(button->mapTo(&frame, button->rect().center())), button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    clickInTheMiddleOf(child->Label1());
    EXPECT_EQ(child->SelStart, 0);
    clickInTheMiddleOf(child->Label2());
    EXPECT_EQ(child->SelEnd, child->Length() - 1);
}

TEST_F(WaveChildTest, NoClickChangesTheSelectionOfFiveHundredAndOneSamples) {
    auto child = Open(WaveFile("501.wav", 501));
    child->PaintBox1()->resize(500, 200);
    for (int x = 0; x < 500; ++x) {
        child->PaintBox1MouseDown(Qt::LeftButton, x);
        child->PaintBox1MouseDown(Qt::RightButton, x);
    }
    EXPECT_EQ(child->SelStart, 0);
    EXPECT_EQ(child->SelEnd, 500);
}

TEST_F(WaveChildTest, PlaySelectedAndPlayAllDeliverExactlyTheirFrames) {
    struct Case {
        bool all;
        int first;
        int end;
    };
    // Selection 6400 .. 19200 samples: 290 .. 870 ms; the whole: 0 .. 1451 ms.
    for (const Case& c : {Case{false, MsFrames(6400), MsFrames(19200)}, Case{true, 0, MsFrames(32000)}}) {
        VirtualWaveOutSystem out({"Virtual Wave Out"});
        auto file = std::make_unique<hfile>(hstring(WaveFile("ruled.wav", 32000).c_str()));
        TWaveChild child(host_, WaveChildServices{out, notify_, windows_, flags_}, file);
        child.PaintBox1()->resize(500, 200);
        SelectByClicks(child, 100, 300);
        (c.all ? child.PlayAllButton() : child.PlayButton())->click();
        EXPECT_TRUE(child.Playing());
        EXPECT_EQ(child.PlayAllMode(), c.all);
        EXPECT_FALSE((c.all ? child.PlayAllButton() : child.PlayButton())->isEnabled());
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Whatever is queued is played before the state counts, so no
        // frame of this playback is left for the next one to meet.
        while (std::chrono::steady_clock::now() < deadline) {
            if (out.Consume(kStep) > 0) continue;
            if (child.Player().GetState() == TWavePlayer::Stopped) break;
            out.WaitQueued(1, 2ms);
        }
        child.Player().GetPosition();
        Deliver();
        EXPECT_FALSE(child.Playing()) << c.all;
        EXPECT_TRUE(ShowsStopped(child));
        EXPECT_EQ(out.Played(0), Frames(c.first, c.end)) << c.all;
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(WaveChildTest, AStaleEndNoticeLeavesANewPlaybackUntouched) {
    struct Case {
        const char* how;
        bool all;
    };
    for (const Case& c : {Case{"Play All", true}, Case{"Stop, then Play Selected", false}}) {
        VirtualWaveOutSystem out({"Virtual Wave Out"});
        auto file = std::make_unique<hfile>(hstring(WaveFile("ruled.wav", 32000).c_str()));
        TWaveChild child(host_, WaveChildServices{out, notify_, windows_, flags_}, file);
        child.PaintBox1()->resize(500, 200);
        SelectByClicks(child, 100, 300);
        child.PlayButton()->click();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Whatever is queued is played before the state counts, so no
        // frame of this playback is left for the next one to meet.
        while (std::chrono::steady_clock::now() < deadline) {
            if (out.Consume(kStep) > 0) continue;
            if (child.Player().GetState() == TWavePlayer::Stopped) break;
            out.WaitQueued(1, 2ms);
        }
        child.Player().GetPosition();  // the end is queued, not yet delivered
        ASSERT_TRUE(child.Playing());
        if (c.all) {
            child.PlayAllButton()->click();
        } else {
            // Where the play line last stood inside the range: a player
            // that has played out keeps it through a stop.
            child.Player().SetPosition(12000);
            child.StopButton()->click();
            child.PlayButton()->click();
        }
        Deliver();
        EXPECT_TRUE(child.Playing()) << c.how;
        EXPECT_EQ(child.PlayAllMode(), c.all) << c.how;
        EXPECT_EQ(child.Player().GetState(), TWavePlayer::Playing) << c.how;
        EXPECT_TRUE(child.StopButton()->isEnabled()) << c.how;
        // The new playback goes on from its own start.
        const int first = c.all ? 0 : MsFrames(6400);
        out.WaitQueued(1, 10s);
        ASSERT_EQ(out.Consume(1000), 1000u);
        std::vector<uint8_t> expected = Frames(MsFrames(6400), MsFrames(19200));
        const std::vector<uint8_t> more = Frames(first, first + 1000);
        expected.insert(expected.end(), more.begin(), more.end());
        EXPECT_EQ(out.Played(0), expected) << c.how;
        child.StopButton()->click();
    }
}

TEST_F(WaveChildTest, ADeviceLostDuringPlayAllEndsItWithOneMessageAndPlayAllWorksOnceItIsBack) {
    FailingWaveOutSystem failing(out_);
    auto file = std::make_unique<hfile>(hstring(WaveFile("ruled.wav", 32000).c_str()));
    TWaveChild child(host_, WaveChildServices{failing, notify_, windows_, flags_}, file);
    child.PlayAllButton()->click();
    Pass(441);
    out_.FailOpens(MMSYSERR_ALLOCATED);
    failing.FailOpenDevices("Connection terminated");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (child.Player().GetState() != TWavePlayer::Stopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(child.Player().GetState(), TWavePlayer::Stopped);
    child.Player().GetPosition();  // the end is queued once the lock is had again
    Deliver();
    EXPECT_FALSE(child.Playing());
    EXPECT_TRUE(ShowsStopped(child));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "File Playback Error");
    EXPECT_EQ(messages_.shown[0].second, "Connection terminated");

    out_.FailOpens(MMSYSERR_NOERROR);
    const size_t before = out_.Played(0).size();
    child.PlayAllButton()->click();
    EXPECT_TRUE(child.Playing());
    PlayOut(child);
    EXPECT_TRUE(ShowsStopped(child));
    const auto played = out_.Played(0);
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + before, played.end()), Frames(0, MsFrames(32000)));
    EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(WaveChildTest, SpacePlaysPausesAndResumesInTheSameMode) {
    auto child = Ruled();
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->Playing());
    EXPECT_FALSE(child->PlayAllMode());
    EXPECT_FALSE(child->PlayButton()->isEnabled());
    EXPECT_TRUE(child->PlayAllButton()->isEnabled());
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->PausedNow());
    EXPECT_EQ(child->Player().GetState(), TWavePlayer::Paused);
    EXPECT_TRUE(child->PlayButton()->isEnabled());
    EXPECT_FALSE(child->PauseButton()->isEnabled());
    EXPECT_TRUE(child->StopButton()->isEnabled());
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_FALSE(child->PausedNow());
    EXPECT_FALSE(child->PlayAllMode());
    EXPECT_EQ(child->Player().GetState(), TWavePlayer::Playing);

    child->PlayAllButton()->click();
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->PausedNow());
    QTest::keyClick(child.get(), Qt::Key_Space);
    EXPECT_TRUE(child->PlayAllMode());
    EXPECT_FALSE(child->PausedNow());
    EXPECT_FALSE(child->PlayAllButton()->isEnabled());
    child->StopButton()->click();
    EXPECT_TRUE(ShowsStopped(*child));
    EXPECT_EQ(child->Player().GetState(), TWavePlayer::Stopped);
}

// The program's own devices as KUVO_DEVICES=virtual makes them: nothing here
// lets a frame pass, the output plays in real time by itself.
TEST_F(WaveChildTest, OnTheProgramsVirtualOutputPlaySelectedMovesThePlayLineAndEndsByItself) {
    qputenv("KUVO_DEVICES", "virtual");
    const std::unique_ptr<ProgramDevices> devices = ProgramDevices::FromEnvironment();
    qunsetenv("KUVO_DEVICES");
    auto file = std::make_unique<hfile>(hstring(WaveFile("second.wav", 22050).c_str()));
    TWaveChild child(host_, WaveChildServices{devices->WaveOut(), notify_, windows_, flags_}, file);
    child.PaintBox1()->setFixedSize(500, 200);
    // 44.1 samples a pixel: 0.2 s to 0.6 s.
    SelectByClicks(child, 100, 300);
    ASSERT_EQ(child.SelStart, 4410);
    ASSERT_EQ(child.SelEnd, 13230);

    child.PlayButton()->click();
    ASSERT_TRUE(child.Playing());
    int32_t mark = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (mark = child.PlayMark()) > child.SelStart; }, 30000));
    EXPECT_LE(mark, child.SelEnd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !child.Playing(); }, 30000));
    EXPECT_TRUE(ShowsStopped(child));
    EXPECT_EQ(child.Player().GetState(), TWavePlayer::Stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return child.PlayMark() == -1; }, 30000));
}

TEST_F(WaveChildTest, PlaySelectedWhilePlayAllIsPausedStartsTheSelectionOver) {
    auto child = Ruled();
    SelectByClicks(*child, 100, 300);
    child->PlayAllButton()->click();
    out_.WaitQueued(1, 10s);
    ASSERT_EQ(out_.Consume(100), 100u);
    child->PauseButton()->click();
    child->PlayButton()->click();
    EXPECT_FALSE(child->PlayAllMode());
    EXPECT_FALSE(child->PausedNow());
    Pass(100);
    std::vector<uint8_t> expected = Frames(0, 100);
    const std::vector<uint8_t> selection = Frames(MsFrames(6400), MsFrames(6400) + 100);
    expected.insert(expected.end(), selection.begin(), selection.end());
    EXPECT_EQ(out_.Played(0), expected);
    child->StopButton()->click();
}

TEST_F(WaveChildTest, TheEndOfPlayRemovesThePlayMarkAtTheNextTick) {
    auto child = Ruled();
    SelectByClicks(*child, 100, 300);
    child->PlayButton()->click();
    Pass(441);
    child->Timer1Timer();
    const uint32_t ms = child->Player().GetPosition();
    EXPECT_EQ(child->PlayMark(), int32_t(std::trunc(ms * 22.05)));
    EXPECT_GE(child->PlayMark(), 6400);
    PlayOut(*child);
    EXPECT_FALSE(child->Playing());
    child->Timer1Timer();
    EXPECT_EQ(child->PlayMark(), -1);
}

TEST_F(WaveChildTest, TheWaveformIsDrawnAfterSevenQuietTicksWithTheSelectionInXor) {
    auto child = Ruled(true);
    WaveBox* box = child->PaintBox1();
    box->grab();  // paints, as the screen would
    const auto pixel = [&](int x, int y) { return box->picture().pixel(x, y) & 0xffffff; };
    for (int tick = 0; tick < 7; ++tick) child->Timer1Timer();
    box->grab();  // paints, as the screen would
    EXPECT_EQ(pixel(250, 5), 0xffffffu) << "drawn too early";
    child->Timer1Timer();
    box->grab();  // paints, as the screen would
    EXPECT_EQ(pixel(250, 5), 0xffffffu);
    EXPECT_EQ(pixel(250, 100), 0u);  // the centre line
    EXPECT_EQ(pixel(0, 5), 0u);      // the selection's start, white under a white XOR pen
    EXPECT_EQ(pixel(499, 5), 0u);    // its end: 31999 * 500 / 32000
    child->PaintBox1MouseDown(Qt::LeftButton, 100);
    box->grab();  // paints, as the screen would
    EXPECT_EQ(pixel(0, 5), 0xffffffu);
    EXPECT_EQ(pixel(100, 5), 0u);
}

TEST_F(WaveChildTest, ClosingLetsThePlayerGoAndClearsTheOpenWave) {
    for (const bool paused : {false, true}) {
        QPointer<TWaveChild> child(Ruled().release());
        child->PlayButton()->click();
        if (paused) child->PauseButton()->click();
        EXPECT_TRUE(child->close());
        EXPECT_EQ(child->Player().GetState(), TWavePlayer::None);
        EXPECT_EQ(out_.OpenDevices(), 0);
        EXPECT_EQ(flags_.WaveOpen, 0);
        EXPECT_EQ(flags_.WaveWindow, nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(child.isNull());
    }
}

TEST(WaveDrawing, ColumnsOfLongFilesAreTakenInSixtyFourBits) {
    struct Case {
        int64_t position;
        int width;
        int64_t length;
        int column;
    };
    // Three hours at 22050 per second: position x width wraps in 32 bits.
    for (const Case& c : {Case{238140000, 1000, 238140001, 999}, Case{119070000, 1000, 238140000, 500},
                          Case{6400, 500, 32000, 100}, Case{31999, 500, 32000, 499}, Case{5, 500, 0, 0}})
        EXPECT_EQ(wave_drawing::SampleColumn(c.position, c.width, c.length), c.column) << c.position;
    EXPECT_DOUBLE_EQ(wave_drawing::ColumnSample(999, 1000, 238140000), 237901860.0);
}

TEST_F(WaveChildTest, PrepareSyncPlayLeavesTheSelectionPausedAtItsStart) {
    auto child = Ruled();
    SelectByClicks(*child, 100, 300);
    child->PlayAllButton()->click();
    child->PrepareSyncPlay();
    EXPECT_TRUE(child->Playing());
    EXPECT_TRUE(child->PausedNow());
    EXPECT_FALSE(child->PlayAllMode());
    EXPECT_EQ(child->Player().GetState(), TWavePlayer::Paused);
    EXPECT_EQ(child->Player().GetRangeStart(), 290u);
    EXPECT_EQ(child->Player().GetRangeEnd(), 870u);
    EXPECT_EQ(child->Player().GetPosition(), 290u);
    // Cued, nothing is played until the main window starts it.
    EXPECT_FALSE(out_.WaitQueued(1, 50ms));
    child->PlayButton()->click();
    EXPECT_TRUE(out_.WaitQueued(1, 5s));
    child->StopButton()->click();
}

TEST_F(WaveChildTest, APlaybackTheDeviceRefusesIsShownAndChangesNothing) {
    auto child = Ruled();
    out_.FailOpens(MMSYSERR_ALLOCATED);
    child->PlayButton()->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "File Playback Error");
    EXPECT_FALSE(messages_.shown[0].second.isEmpty());
    EXPECT_FALSE(child->Playing());
    EXPECT_TRUE(ShowsStopped(*child));
    out_.FailOpens(MMSYSERR_NOERROR);
    child->PlayButton()->click();
    EXPECT_TRUE(child->Playing());
    child->StopButton()->click();
}
