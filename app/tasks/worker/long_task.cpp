/*
 * Both functions find the run through LongTaskWorker::current and do nothing off a run.
 */
#include "app/tasks/worker/long_task.h"

#include "app/tasks/worker/long_task_worker.h"

TLongTask* CurrentLongTask() {
    const LongTaskWorker* run = LongTaskWorker::current();
    return run ? run->task() : nullptr;
}

void LongTaskCheckCancel() {
    LongTaskWorker* run = LongTaskWorker::current();
    if (!run) return;
    run->passGate();
    // The flag is read after the gate, so a Cancel that frees a paused worker ends it here.
    if (run->task()->canceled.load()) throw kLongTaskCanceledText;
}
