/*
 * Drives the modal progress window through RunLongTask, with real tasks running on its worker
 * thread. The fixture installs one TiLongOperationForm as the window RunLongTask uses, queues a
 * callback that runs once the modal run is pumping events, and turns a failure thrown by
 * RunLongTask into its text. Inside that callback each test inspects or clicks the window and then
 * lets the task end, because the run only returns when the work does. The tests cover captions and
 * buttons, refusal to close, pause and resume, cancel, failure text shown after Finish, and how
 * the gauge follows progress across successive runs.
 */
#include "app/tasks/long_operation_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>

#include "app/tasks/run_long_task.h"
#include "app/ui/message_log.h"
#include "step_task.h"

namespace {

// Upper bound in milliseconds for each qWaitFor; it only keeps a broken run from hanging the test.
constexpr int kPatienceMs = 20000;

// A task with a gauge: Execute blocks until the test counts the latch down, while the window reads
// the atomic position against a maximum of 200.
class ProgressTask final : public TLongTask {
public:
    void Execute() override { release.wait(); }
    int32_t GetMax() override { return 200; }
    int32_t GetPosition() override { return position.load(); }
    bool HasProgress() override { return true; }

    std::atomic<int32_t> position{0};
    std::latch release{1};
};

class FailingTask final : public TLongTask {
public:
    // Throws a bare string literal rather than an exception object; the guarded-run test expects
    // exactly this text in the shown message.
    void Execute() override { throw "Error reading GS file (May be wrong version)"; }
};

class LongOperationFormTest : public ::testing::Test {
protected:
    // Registers this form as the window RunLongTask shows; the destructor unregisters it so no
    // later test is left with a form that no longer exists.
    LongOperationFormTest() { setLongOperationForm(&form); }
    ~LongOperationFormTest() override { setLongOperationForm(nullptr); }

    // Runs the task under the window; `during` runs inside the modal run and
    // must let the work end. Returns the text the run failed with, if any.
    QString run(TLongTask& task, const std::function<void()>& during, const QString& caption = "Processing...") {
        // A zero-delay timer fires only once an event loop runs, which here is the modal run
        // inside RunLongTask, so `during` sees the window already up.
        QTimer::singleShot(0, &form, during);
        try {
            // A failed or cancelled run reaches the caller as std::runtime_error; its what()
            // becomes the returned text, and a default QString means success.
            RunLongTask(task, caption, QStringLiteral("/music/song.wav"));
        } catch (const std::runtime_error& failure) {
            return QString::fromUtf8(failure.what());
        }
        return {};
    }

    TiLongOperationForm form;
};

TEST_F(LongOperationFormTest, ShowsTheCaptionTheDescriptionPauseAndCancelWhileTheWorkRuns) {
    for (const QString caption : {"Processing...", "Preparing Display...", "Expanding Source Data..."}) {
        StepTask task(1);
        const QString failure = run(
            task,
            [&] {
                EXPECT_TRUE(form.isVisible());
                EXPECT_TRUE(form.isModal());
                EXPECT_EQ(form.windowTitle(), caption);
                EXPECT_EQ(form.LDescription->text(), "/music/song.wav");
                EXPECT_EQ(form.PauseB->text(), "Pause");
                EXPECT_EQ(form.CancelBtn->text(), "Cancel");
                EXPECT_TRUE(form.CancelBtn->isEnabled());
                EXPECT_EQ(form.size(), QSize(612, 88));
                // Lets the single step through; without it the worker never ends and the modal run
                // never returns.
                task.leaveStep();
            },
            caption);
        EXPECT_TRUE(failure.isEmpty());
        EXPECT_FALSE(form.isVisible());
        // Finish ran exactly once and, as StepTask records, already saw the finished flag set.
        EXPECT_EQ(task.finishCalls, 1);
        EXPECT_TRUE(task.finishedSeen);
        EXPECT_EQ(CurrentLongTask(), nullptr);
    }
}

TEST_F(LongOperationFormTest, RefusesToCloseWhileTheWorkRuns) {
    StepTask task(1);
    run(task, [&] {
        // Neither a close request nor Escape may hide the window while the worker is still inside
        // its step.
        form.close();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        task.leaveStep();
    });
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LongOperationFormTest, PauseHoldsTheWorkerAndResumeLetsItGoOn) {
    StepTask task(2);
    const QString failure = run(task, [&] {
        task.leaveStep();
        // Step one must have passed its check before Pause is clicked, so the pause lands on the
        // second step's check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.done() == 1; }, kPatienceMs));
        QTest::mouseClick(form.PauseB, Qt::LeftButton);
        EXPECT_EQ(form.PauseB->text(), "Resume");
        task.leaveStep();
        // The worker is now blocked at the pause gate before the second step's check, so done
        // stays 1 until Resume.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.worker().heldAtGate(); }, kPatienceMs));
        EXPECT_EQ(task.done(), 1);
        EXPECT_TRUE(form.isVisible());
        QTest::mouseClick(form.PauseB, Qt::LeftButton);
        EXPECT_EQ(form.PauseB->text(), "Pause");
    });
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_EQ(task.done(), 2);
}

TEST_F(LongOperationFormTest, CancelEndsTheRunWithItsTextAndTheNextRunStartsWithPause) {
    StepTask canceled(1);
    const QString failure = run(canceled, [&] {
        // Pausing before the step is released makes the worker stop at the gate on its first
        // check, where Cancel then finds it.
        QTest::mouseClick(form.PauseB, Qt::LeftButton);
        canceled.leaveStep();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.worker().heldAtGate(); }, kPatienceMs));
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        // Cancel disables itself once pressed.
        EXPECT_FALSE(form.CancelBtn->isEnabled());
    });
    // The cancel reaches the caller as the run's failure text, and Finish still runs once.
    EXPECT_EQ(failure, "The operation was canceled by user.");
    EXPECT_TRUE(canceled.canceled.load());
    EXPECT_EQ(canceled.finishCalls, 1);

    StepTask next(1);
    // The same form runs again: its pause state, button text and Cancel must all be reset by the
    // new run.
    const QString nextFailure = run(next, [&] {
        EXPECT_EQ(form.PauseB->text(), "Pause");
        EXPECT_FALSE(form.worker().paused());
        EXPECT_TRUE(form.CancelBtn->isEnabled());
        next.leaveStep();
    });
    EXPECT_TRUE(nextFailure.isEmpty());
    EXPECT_EQ(next.done(), 1);
}

TEST_F(LongOperationFormTest, AFailingTaskShowsItsTextAfterFinish) {
    // Collects the messages the UI would show, so the test can read the title and text that
    // ui::guarded reports.
    MessageLog messages;
    FailingTask task;
    // ui::guarded catches the failure coming out of RunLongTask and shows it under the given
    // title.
    ui::guarded(QStringLiteral("Error opening file"),
                [&] { RunLongTask(task, QStringLiteral("Processing..."), QStringLiteral("/music/song.gs")); });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error opening file");
    EXPECT_EQ(messages.shown[0].second, "Error reading GS file (May be wrong version)");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LongOperationFormTest, TheGaugeFollowsATaskWithProgressAndStartsEachRunAtZero) {
    ProgressTask moving;
    run(moving, [&] {
        moving.position.store(50);
        // The window updates the gauge by polling GetPosition, so the test waits for it rather
        // than checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar->progress() == 50; }, kPatienceMs));
        // 50 of a maximum of 200 is 25 percent.
        EXPECT_EQ(form.ProgressBar->percentDone(), 25);
        moving.release.count_down();
    });

    StepTask still(1);
    run(still, [&] {
        // A new run resets the gauge's progress to 0 even though the previous run ended at 50.
        EXPECT_EQ(form.ProgressBar->progress(), 0);
        still.leaveStep();
    });
}

TEST_F(LongOperationFormTest, ASecondRunKeepsTheGaugesMaximumAndStartsOnlyItsProgressAtZero) {
    ProgressTask moving;
    run(moving, [&] {
        moving.position.store(50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar->maximum() == 200; }, kPatienceMs));
        moving.release.count_down();
    });

    StepTask still(1);
    run(still, [&] {
        // Only the progress is reset: the maximum of 200 set by the previous task stays, both
        // during and after this run.
        EXPECT_EQ(form.ProgressBar->progress(), 0);
        EXPECT_EQ(form.ProgressBar->maximum(), 200);
        still.leaveStep();
    });
    EXPECT_EQ(form.ProgressBar->maximum(), 200);
}

}  // namespace
