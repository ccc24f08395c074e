// How the wave window copes with a long recording: a 10-minute 44100 Hz
// stereo WAV opened (the waveform's points built), drawn at 1000 × 400,
// clicked to move the selection, and played on the virtual output, each
// figure the worst of five in milliseconds against the 100 ms a click may
// take to answer. Run on Qt's offscreen platform.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/windows/shell_flags.h"
#include "app/ui/notices.h"
#include "app/windows/wave_box.h"
#include "app/windows/wave_child.h"
#include "engine/hfile.h"
#include "platform/multimedia/notify_post.h"
#include "platform/virtual/virtual_wave_out.h"
#include "support/melody.h"
#include "support/temp_dir.h"
#include "support/wave_file.h"
#include "tests/app/windows/fake_child_host.h"

namespace {

// Ten minutes at kRate gives 600 × 44100 = 26,460,000 samples for each of the two channels.
constexpr double kSeconds = 600.0;
constexpr int kRate = 44100;
constexpr int kRounds = 5;

// The steady clock is used, so a change to the wall clock during a round cannot skew the figure.
double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The round number is passed on so the work can vary between rounds, such as the click position;
// the figure kept is the slowest of the kRounds timings, not their mean.
double worstOf(const std::function<void(int round)>& work) {
    double worst = 0.0;
    for (int round = 0; round < kRounds; ++round) worst = std::max(worst, millisecondsOf([&] { work(round); }));
    return worst;
}

// A goal of 0 or less means the figure has no goal, and the over-the-goal mark is never printed
// for it.
void report(const char* what, double ms, double goal) {
    std::printf("%-46s %9.1f ms%s\n", what, ms, goal > 0 && ms > goal ? "   (over the goal)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    // This has to be set before the QApplication is built, because the platform plugin is chosen
    // in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testsig::TempDir dir;
    const std::string path = dir.file("ten-minutes.wav");
    const auto mono = testsig::render_notes(testsig::repeated_tune(kSeconds), kSeconds, kRate);
    if (!testsig::write_wave_file(path, testsig::interleave({mono, mono}), kRate, 2)) {
        std::fprintf(stderr, "wave_window_bench: cannot write the recording\n");
        return 1;
    }

    VirtualWaveOutSystem out({"Virtual Wave Out"});
    NotifyQueue notify;
    ui::WindowRegistry windows;
    ui::NoticePump pump(notify, windows);
    ShellFlags flags;
    FakeChildHost host;
    std::unique_ptr<TWaveChild> child;

    std::printf("A %.0f-second %d Hz stereo recording in the wave window\n", kSeconds, kRate);
    report("open (the waveform's points built)", worstOf([&](int) {
               // The reset is inside the timed work, so each round after the first also times the
               // destruction of the previous round's window before the new one opens the file.
               child.reset();
               auto file = std::make_unique<hfile>(hstring(path.c_str()));
               child = std::make_unique<TWaveChild>(host, WaveChildServices{out, notify, windows, flags}, file);
           }),
           0);
    // The window is shown and its events are processed first, so the box has its laid-out size
    // before the pixmap is sized from it.
    child->resize(1000, 500);
    child->show();
    QApplication::processEvents();
    WaveBox* box = child->PaintBox1();
    QPixmap canvas(box->size());
    report("draw the waveform", worstOf([&](int) { box->render(&canvas); }), 100);
    report("left or right click and redraw", worstOf([&](int round) {
               // The clicks land at x = 100, 250, 400, 550 and 700, and odd rounds use the right
               // button.
               const int x = 100 + 150 * round;
               QTest::mouseClick(box, round % 2 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(x, 100));
               box->render(&canvas);
           }),
           100);
    report("Play All until the first buffer is queued", worstOf([&](int) {
               // Playback is stopped first, so every round starts Play All from a stopped window;
               // the wait of up to 5 seconds for one queued buffer is part of the timing.
               child->StopPlaying();
               child->PlayAll();
               out.WaitQueued(1, std::chrono::seconds(5));
           }),
           100);
    report("a timer tick while playing", worstOf([&](int) {
               // 4410 is a tenth of kRate, taken from the virtual output before each timer tick.
               out.Consume(4410);
               child->Timer1Timer();
               QApplication::processEvents();
           }),
           100);
    report("a click while playing", worstOf([&](int round) {
               // These clicks fall at x = 120, 160, 200, 240 and 280 while playback goes on.
               QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(120 + 40 * round, 100));
               box->render(&canvas);
           }),
           100);
    // Playback is stopped while the window still exists, and then the window is destroyed.
    child->StopPlaying();
    child.reset();
    return 0;
}
