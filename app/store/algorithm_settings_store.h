// The recognition settings in the program's store: the value "Settings", the
// 312-byte record raw.
//
// Reading goes into a copy that is repaired (a damaged parameter takes its
// default, a damaged coefficient 1000) before it is assigned, so a stored
// value never puts an out-of-range parameter into a recognition run.
// GUI thread only.
#pragma once

#include <cstdint>

struct AlgorithmData;
class TKuvoReg;

// Returns ReadBinary's result: 0 (key missing) resets the 18 parameters to
// their defaults, leaving the coefficients; a missing value leaves the record;
// a stored value (of 312 bytes or fewer, laid over the record's own) is
// repaired and assigned. Another type or a longer value throws
// ERegistryException and leaves the record.
int32_t LoadAlgorithmSettings(TKuvoReg& reg, AlgorithmData& settings);
// Writes the record raw as "Settings".
int32_t SaveAlgorithmSettings(TKuvoReg& reg, const AlgorithmData& settings);
