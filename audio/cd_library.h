// The program's use of the CD extraction library (platform/cd/cd_kit.h): one
// library start shared by every open CD track file, and the one drive
// opened at that start, which serves every track file and stream until the
// last use is released.
//
// Taking and releasing uses may come from any thread; the drive handle is
// read by streams while a use is held.
#pragma once

#include <cstdint>

#include "platform/cd/cd_kit.h"

// Loads the library and opens the first drive; returns its handle (0: none).
CdHandle CdStartup();
// Closes the drive when one is open and unloads the library.
void CdShutdown();
// The first listed drive that opens; 0 when none does.
CdHandle CdOpenFirstDrive();

// The drive opened at the library's start; 0 when none.
CdHandle CdDriveHandle();
// One more user of the library, starting it for the first one.
void CdTakeUse();
// One user fewer; the last one shuts the library down.
void CdReleaseUse();
// Live users of the library.
int32_t CdUseCount();

// Four bytes, the first most significant.
uint32_t GetBigEndian32(const uint8_t* bytes);
