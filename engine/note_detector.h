// The two interfaces of a real-time note detector.
//
// INoteDetector  takes PCM buffers like any IWaveProcessor and can be started
//                afresh with Reset.
// INoteHandler   receives the detector's tick reports: OnTick is called at
//                the end of every tick, on the thread that feeds the samples,
//                after the tick's outputs have been written.
#pragma once

#include "audio/audio_interfaces.h"

class INoteDetector : public IWaveProcessor {
public:
    void Process(const void* data, uint32_t bytes) override = 0;
    ~INoteDetector() override = default;
    // Starts the bands and the running measurements afresh; settings stay.
    virtual void Reset() = 0;
};

class INoteHandler {
public:
    virtual void OnTick() = 0;
    virtual ~INoteHandler() = default;
};
