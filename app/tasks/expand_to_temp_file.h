// Opening a compressed source through a temporary PCM WAV file: whether the
// options ask for it for a file of a given kind, and the copy itself under
// the program's progress window ("Expanding Source Data...", the source's
// path shortened to 50 characters). GUI thread.
#pragma once

#include <memory>

#include "app/tasks/file_kind.h"
#include "app/store/gen_data.h"
#include "engine/hfile.h"
#include "engine/hstring.h"

class TWaveReader;

// True for compressed audio under CompressedToTemp and for a CD track under
// CdToTemp; never for plain PCM, MIDI, GS or an unknown file (the file kind
// marks only compressed audio as compressed).
bool ExpandsToTempFile(const TFileKind& kind, const wGenDataBlock& options);

struct TExpandedSource {
    // The temporary WAV file; deleted with its object.
    std::unique_ptr<htempfile> file;
    // The user cancelled: `file` holds what was copied before, a complete
    // WAV file of that shorter length.
    bool canceled = false;
};

// Copies the source into a new temporary WAV file, in its own format or in
// the analysis format (22050 Hz, mono, 16 bits). A failure throws its text
// (a std::runtime_error) and leaves no temporary file; so does a cancel
// that came before the file was made.
TExpandedSource ExpandToTempFile(const hstring& source, bool toAnalysisFormat);
// The same, reading through `reader`.
TExpandedSource ExpandToTempFile(const hstring& source, bool toAnalysisFormat, std::unique_ptr<TWaveReader> reader);
