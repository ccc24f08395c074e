// Whether a virtual device keeps a log of what it was given, for its owner
// to read back. A test keeps it (Kept) to compare what was played or sent;
// the program keeps none (None), so that its devices' memory stays bounded
// however long a user lets them play. Chosen once, when the system is made.
#pragma once

#include <cstdint>

enum class VirtualLog : uint8_t { Kept, None };
