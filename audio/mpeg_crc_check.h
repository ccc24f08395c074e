// The CRC check of a protected Layer I or II frame: the bits the CRC covers
// after the header are the bit allocation and, in Layer II, the scale-factor
// selection. The decoder libraries do not check it; a frame that fails it is
// played as silence.
#pragma once

#include "audio/header_mpeg.h"

// For the frame `header` has just read (Layer I or II, protection 0, the
// stored CRC already taken): reads the covered bits through GetBits, folds
// them into the CRC register and compares it with the stored CRC.
bool MpegProtectedBitsMatch(THeaderMPEG& header);
