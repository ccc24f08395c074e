// The long task that copies an audio source the wave window cannot read
// directly (compressed WAV, MPEG audio, a CD track) into a new temporary PCM
// WAV file "w_<source name><number>.wav" in the engine's temporary folder,
// in the source's own format or in the analysis format (22050 Hz, mono,
// 16 bits). The copy goes in chunks of kChunkFrames frames, with the
// progress in percent and the cancel check once per full chunk.
//
// Execute runs on the worker thread; Finish, GetPosition and the taking of
// the file on the GUI thread (the file only after the run has ended).
// Finish closes the writer, so the file is a complete WAV file of whatever
// was copied; after a failure that is not a cancel it deletes the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/tasks/worker/long_task.h"
#include "audio/wave_file_writer.h"
#include "audio/wave_reader.h"
#include "engine/hfile.h"
#include "engine/hstring.h"

class TWaveExpansionTask final : public TLongTask {
public:
    // Frames per read and write.
    static constexpr uint32_t kChunkFrames = 0x40000;

    TWaveExpansionTask(const hstring& sourceName, bool toAnalysisFormat);
    // Reads the source through `reader` (one that does more around each
    // read, in the tests).
    TWaveExpansionTask(const hstring& sourceName, bool toAnalysisFormat, std::unique_ptr<TWaveReader> reader);
    ~TWaveExpansionTask();

    void Execute() override;
    void Finish() override;
    int32_t GetPosition() override { return percent_.load(); }
    bool HasProgress() override { return true; }

    // The file the work made, if any; the caller owns it from then on.
    std::unique_ptr<htempfile> TakeTemporaryFile() { return std::move(temporaryFile_); }

private:
    void WriteFrames(const uint8_t* data, uint32_t frames, uint32_t frameBytes);

    std::unique_ptr<TWaveReader> reader_;
    TWaveFileWriter writer_;
    hstring sourceName_;
    // Made by the worker, taken on the GUI thread after the worker is joined.
    std::unique_ptr<htempfile> temporaryFile_;
    const bool toAnalysisFormat_;
    std::atomic<int32_t> percent_{0};
};
