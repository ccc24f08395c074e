// The shell's flags about its document windows, kept by the main window and
// the document windows. GUI thread only.
#pragma once

#include <cstdint>

class TWaveChild;

enum TMDIChildKind : int32_t { ckNone = 0, ckWave = 1, ckMIDI = 2, ckGS = 3 };

struct ShellFlags {
    int32_t WaveOpen = 0;         // a wave window is open
    TWaveChild* WaveWindow = nullptr;  // that window
    int32_t MidiWindowCount = 0;  // open MIDI windows
    int32_t AnyChildOpen = 0;     // at least one document window
};

ShellFlags& GetShellFlags();
void ClearShellFlags();
// The kind of the active document window, ckNone when there is none.
extern int32_t ActiveChildKind;
