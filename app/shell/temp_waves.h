// "Remove All" of the options dialog: the temporary recordings and
// expansions ("w_" + anything + ".wav") of the temporary folder the options
// in force name, the per-user folder when they name none, never the current
// folder, where the user's own w_*.wav may lie. The files of live temporary
// objects (an open wave window's expansion, a recording in progress) stay,
// and so does every other file. GUI thread.
#pragma once

class wGenData;

// Failures are not reported: a file that cannot be deleted stays, and a
// folder that no longer exists deletes nothing.
void RemoveTemporaryWaves(const wGenData& applied);
