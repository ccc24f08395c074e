// The item texts of the recognition settings' MIDI lists: the General MIDI
// programs as "<number> <name>" (item i is program i) and the key
// signatures from seven flats to seven sharps (item i is the key i - 7).
// Plain data; any thread.
#pragma once

#include <QStringList>

constexpr int kGmProgramCount = 128;
constexpr int kMidiKeyCount = 15;

QStringList GmPatchItems();
QStringList MidiKeyItems();
