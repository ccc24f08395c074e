// Durations of the settings as the note methods measure notes: in samples at
// 22050 Hz. Shared by note determination and both note methods.
#pragma once

#include <cstdint>

#include "engine/algorithm_data.h"

// The minimal note duration of the settings in samples: 882 for 40 ms.
inline int32_t notes_min_duration(const AlgorithmData& settings)
{
    return (settings.get(apMinNoteDuration) * 22050) / 1000;
}
