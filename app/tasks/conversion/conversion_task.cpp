/*
 * Runs the slots' conversion as a long task, cleans up by outcome, and reports tick counters as
 * progress.
 */
#include "app/tasks/conversion/conversion_task.h"

#include "engine/hooks.h"

TConversionTask::TConversionTask(TProcessorSlots& slots, const AlgorithmData& settings)
    : slots_(slots), settings_(settings) {}

void TConversionTask::Execute() { slots_.RunConversion(settings_); }

void TConversionTask::Finish() {
    if (failed.load())
        slots_.FreeAfterFailure();
    else
        slots_.LetSourceGo();
}

// Relaxed loads suffice because the values only feed the progress display.
int32_t TConversionTask::GetMax() { return process_ticks_total.load(std::memory_order_relaxed); }

int32_t TConversionTask::GetPosition() { return process_ticks_done.load(std::memory_order_relaxed); }
