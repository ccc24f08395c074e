/*
 * Decides whether a source is first copied to a temporary WAV file, and runs that copy as a long
 * task under the progress window. The task holds the file until TakeTemporaryFile hands it over. A
 * cancel after the file exists returns the partial copy marked cancelled; any other error, or a
 * cancel before the file exists, is rethrown.
 */
#include "app/tasks/expand_to_temp_file.h"

#include <QString>
#include <stdexcept>

#include "app/ui/file_name_bytes.h"
#include "app/ui/fit_path.h"
#include "app/tasks/expansion/wave_expansion_task.h"
#include "app/tasks/run_long_task.h"
#include "audio/wave_reader.h"

namespace {

constexpr int kDescriptionWidth = 50;

}  // namespace

bool ExpandsToTempFile(const TFileKind& kind, const wGenDataBlock& options) {
    // Either option alone is enough for its own kind of file.
    return (kind.Compressed != 0 && options.CompressedToTemp != 0) ||
           (kind.Kind == fkCDAudio && options.CdToTemp != 0);
}

TExpandedSource ExpandToTempFile(const hstring& source, bool toAnalysisFormat) {
    return ExpandToTempFile(source, toAnalysisFormat, std::make_unique<TWaveReader>());
}

TExpandedSource ExpandToTempFile(const hstring& source, bool toAnalysisFormat, std::unique_ptr<TWaveReader> reader) {
    TWaveExpansionTask task(source, toAnalysisFormat, std::move(reader));
    try {
        RunLongTask(task, QStringLiteral("Expanding Source Data..."),
                    FitPathToWidth(ShownFileName(FileNameFromBytes(source.c_str())), kDescriptionWidth));
    } catch (const std::runtime_error&) {
        // A cancel keeps what was copied, once there is a file to keep.
        if (!task.canceled.load()) throw;
        // The file is taken from the task before the task goes out of scope.
        TExpandedSource partial{task.TakeTemporaryFile(), true};
        // No file yet: the cancel goes on as a thrown failure.
        if (!partial.file) throw;
        return partial;
    }
    return {task.TakeTemporaryFile(), false};
}
