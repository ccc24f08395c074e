/*
 * Tests LongTaskWorker, which runs a TLongTask's Execute on a thread of its own and records how it
 * ended in the task's finished, failed, canceled and message fields. WorkTask wraps any callable
 * as a task, and StepTask lets a test release one cancel check at a time, so each test knows where
 * the worker stands without relying on timing. The tests cover copying failure text, the
 * current-task pointer that LongTaskCheckCancel consults, the pause gate, cancellation before,
 * during and after the last check, a thread that cannot start, and the engine tick hook reaching
 * the cancel check.
 */
#include "app/tasks/worker/long_task_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "app/tasks/worker/cancel_tick_hook.h"
#include "step_task.h"

namespace {

// Adapts a callable into a TLongTask whose Execute just calls it; the callable is stored by value.
template <class Work>
class WorkTask final : public TLongTask {
public:
    explicit WorkTask(Work work) : work_(work) {}
    void Execute() override { work_(); }

private:
    Work work_;
};

// Lets the callable's type be deduced, since a lambda's type cannot be written out.
template <class Work>
WorkTask<Work> workTask(Work work) {
    return WorkTask<Work>(work);
}

// Waits until the worker sits at the closed gate. The worker reaches it
// after the test let it into the check, so the wait always ends.
void waitUntilHeld(const LongTaskWorker& worker) {
    while (!worker.heldAtGate()) std::this_thread::yield();
}

}  // namespace

TEST(LongTaskWorker, RunsTheWorkOnAnotherThreadAndEndsIt) {
    std::thread::id workerId;
    auto task = workTask([&] { workerId = std::this_thread::get_id(); });
    LongTaskWorker worker;
    worker.start(task);
    worker.join();
    EXPECT_TRUE(task.finished.load());
    EXPECT_FALSE(task.failed.load());
    EXPECT_FALSE(task.canceled.load());
    // Execute ran on a thread other than the test's own.
    EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST(LongTaskWorker, KeepsItsOwnCopyOfTheTextTheWorkFailedWith) {
    struct Case {
        // A plain function pointer: the captureless lambdas below convert to it, so one array
        // holds them all.
        void (*work)();
        const char* text;
    };
    // String literals and std::runtime_error keep their text, while an int or std::bad_alloc gives
    // the fixed "Unknown Error." text.
    const Case cases[] = {
        {[] { throw "Bad List !"; }, "Bad List !"},
        {[] { throw std::runtime_error("Error reading GS file"); }, "Error reading GS file"},
        // The engine's allocation text lives in the failing thread's buffer.
        {[] {
             thread_local std::string buffer;
             buffer = "Not enough memory for 512 blocks";
             // The buffer belongs to the worker thread and is destroyed when that thread ends, so
             // message can only match after join if the worker copied the text.
             throw buffer.c_str();
         },
         "Not enough memory for 512 blocks"},
        {[] { throw 42; }, "Unknown Error."},
        {[] { throw std::bad_alloc(); }, "Unknown Error."},
    };
    for (const Case& c : cases) {
        auto task = workTask(c.work);
        LongTaskWorker worker;
        worker.start(task);
        worker.join();
        EXPECT_TRUE(task.finished.load());
        EXPECT_TRUE(task.failed.load());
        EXPECT_EQ(task.message, c.text);
    }
}

TEST(LongTaskWorker, MakesTheTaskCurrentOnlyWhileItRuns) {
    TLongTask* seen = nullptr;
    auto task = workTask([&] { seen = CurrentLongTask(); });
    EXPECT_EQ(CurrentLongTask(), nullptr);
    {
        LongTaskWorker worker;
        worker.start(task);
        worker.join();
        // The current task is cleared by the time join returns, not only when the worker is
        // destroyed.
        EXPECT_EQ(CurrentLongTask(), nullptr);
    }
    // Inside Execute the current task was this one.
    EXPECT_EQ(seen, &task);
}

// After a cancelled run, ended or never started, the check finds no task:
// one left current would throw its cancel text at whoever checks next.
TEST(LongTaskWorker, CancelCheckOutsideARunReturnsAtOnce) {
    EXPECT_NO_THROW(LongTaskCheckCancel());
    {
        StepTask task(1);
        LongTaskWorker worker;
        worker.start(task);
        // Cancel comes before the step is released, so the step's check throws the cancel text and
        // the run fails.
        worker.cancel();
        task.leaveStep();
        worker.join();
        EXPECT_TRUE(task.failed.load());
        // The check after the cancelled run finds no current task and returns without throwing.
        EXPECT_NO_THROW(LongTaskCheckCancel());
    }
    {
        StepTask task(1);
        task.canceled.store(true);
        // A thread factory that always fails, so start never launches Execute and must itself fail
        // the task that was already flagged as cancelled.
        LongTaskWorker worker([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        worker.start(task);
        // start fails the task at once, without any join.
        EXPECT_TRUE(task.failed.load());
        EXPECT_NO_THROW(LongTaskCheckCancel());
    }
}

TEST(LongTaskWorker, PauseHoldsTheWorkerAtItsNextCheckUntilResume) {
    StepTask task(2);
    LongTaskWorker worker;
    worker.start(task);
    task.leaveStep();
    task.waitForDone(1);
    // Paused only after step one passed its check, so the gate closes in front of step two's
    // check.
    worker.setPaused(true);
    task.leaveStep();
    waitUntilHeld(worker);
    // While the worker is held, the second step has not run.
    EXPECT_EQ(task.done(), 1);
    worker.setPaused(false);
    worker.join();
    EXPECT_EQ(task.done(), 2);
    EXPECT_FALSE(task.failed.load());
}

TEST(LongTaskWorker, CancelWhilePausedLetsTheWorkerFailWithTheCancelText) {
    StepTask task(2);
    LongTaskWorker worker;
    worker.start(task);
    // Paused before the first step is released, so the worker is held at its very first check.
    worker.setPaused(true);
    task.leaveStep();
    waitUntilHeld(worker);
    // Cancel while held releases the worker, which then fails with the cancel text having run no
    // step.
    worker.cancel();
    worker.join();
    EXPECT_TRUE(task.canceled.load());
    EXPECT_TRUE(task.failed.load());
    EXPECT_EQ(task.message, "The operation was canceled by user.");
    EXPECT_EQ(task.done(), 0);
}

TEST(LongTaskWorker, CancelAfterTheLastCheckLeavesTheRunSucceeded) {
    StepTask task(1);
    LongTaskWorker worker;
    worker.start(task);
    task.leaveStep();
    task.waitForDone(1);
    // The only check has already passed, so the cancel sets the flag but nothing throws and the
    // run counts as succeeded.
    worker.cancel();
    worker.join();
    EXPECT_TRUE(task.canceled.load());
    EXPECT_FALSE(task.failed.load());
}

TEST(LongTaskWorker, ANewRunStartsWithTheGateOpen) {
    LongTaskWorker worker;
    StepTask first(1);
    worker.start(first);
    // The first run ends cancelled while paused; the second start must reopen the gate, or the
    // second task would hang at its check.
    worker.setPaused(true);
    first.leaveStep();
    waitUntilHeld(worker);
    worker.cancel();
    worker.join();
    ASSERT_TRUE(first.failed.load());

    StepTask second(1);
    worker.start(second);
    EXPECT_FALSE(worker.paused());
    second.leaveStep();
    worker.join();
    EXPECT_FALSE(second.failed.load());
    EXPECT_EQ(second.done(), 1);
}

TEST(LongTaskWorker, AWorkerThatCannotStartFailsTheTaskWithAText) {
    bool executed = false;
    auto task = workTask([&] { executed = true; });
    // The factory throws std::system_error, as a failed std::thread start does.
    LongTaskWorker worker([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    worker.start(task);
    // The finished and failed flags, the not-started text and the cleared current task are all in
    // place as soon as start returns.
    EXPECT_TRUE(task.finished.load());
    EXPECT_TRUE(task.failed.load());
    EXPECT_EQ(task.message, kLongTaskNotStartedText);
    EXPECT_EQ(CurrentLongTask(), nullptr);
    // join is still allowed after a start that launched no thread.
    worker.join();
    EXPECT_FALSE(executed);
}

TEST(LongTaskWorker, TheEngineTickReachesTheCancelCheckWhileTheHookIsSet) {
    // The engine's tick hook starts unset.
    ASSERT_FALSE(process_tick_hook);
    {
        // While it lives, CancelTickHook routes process_tick_hook to the cancel check, so the
        // otherwise endless loop ends with the cancel text once cancel is called.
        CancelTickHook hook;
        auto task = workTask([] {
            while (true) process_tick_hook();
        });
        LongTaskWorker worker;
        worker.start(task);
        worker.cancel();
        worker.join();
        EXPECT_EQ(task.message, "The operation was canceled by user.");
    }
    // Destroying the hook unsets process_tick_hook again.
    EXPECT_FALSE(process_tick_hook);
}
