// The recognition run as a long task: the conversion of the processor's
// slots on the worker, its progress from the engine's tick counters (seconds
// of audio analysed against the expected total), and after a failure or a
// cancel the freeing of whatever the run had made. Cancel reaches the run
// through the engine's tick hook, which the caller installs for the run.
//
// The slots and the settings belong to the caller and outlive the task.
// Execute runs on the worker thread; the rest on the GUI thread.
#pragma once

#include <cstdint>

#include "app/tasks/conversion/processor_slots.h"
#include "app/tasks/worker/long_task.h"

class TConversionTask final : public TLongTask {
public:
    TConversionTask(TProcessorSlots& slots, const AlgorithmData& settings);

    void Execute() override;
    // A failed run frees what it made; any run lets the source go.
    void Finish() override;
    int32_t GetMax() override;
    int32_t GetPosition() override;
    bool HasProgress() override { return true; }

private:
    TProcessorSlots& slots_;
    const AlgorithmData& settings_;
};
