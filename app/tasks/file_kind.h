// What kind of file a path names, for opening it in the right window: MIDI
// and GS files by their extension alone (".MID", ".GS" in any case, exact),
// everything else by what the wave reader makes of the file itself. Only
// the wave kinds read the file; the probe's reader is gone when the call
// returns. GUI thread (any thread may call it; it keeps no state).
#pragma once

#include <QString>
#include <cstdint>

enum TFileKindCode : int32_t {
    fkUnknown = 0,
    fkMIDI = 1,
    fkGS = 2,
    fkWave = 3,     // a WAV file the wave reader identifies
    fkMPEG = 4,     // MPEG audio, also inside a WAV file
    fkCDAudio = 5,  // a CD track file
};

struct TFileKind {
    int32_t Kind = fkUnknown;
    // 1 when the audio is decoded before it can be read: a WAV file whose
    // data is not PCM, and MPEG audio always.
    uint8_t Compressed = 0;
};

// The kinds that open in the wave window.
bool IsWaveKind(int32_t kind);

TFileKind GetFileKind(const QString& path);
