/*
 * Counts library users under useMutex. The first take starts the library and opens the first drive
 * that opens; the last release closes it and unloads. The handle is atomic so that streams read it
 * without the lock.
 */
#include "audio/cd_library.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::mutex useMutex;
int32_t useCount = 0;
std::atomic<CdHandle> driveHandle{0};

}  // namespace

CdHandle CdOpenFirstDrive() {
    CdDriveList list;
    list.capacity = kCdDriveListCapacity;
    CdKitListDrives(list);
    // The clamp keeps the indexed entries inside the list's capacity.
    const uint8_t count = std::min(list.count, kCdDriveListCapacity);
    CdHandle handle = 0;
    for (uint8_t i = 0; i < count && handle == 0; ++i) {
        CdDriveRequest request;
        request.adapter = list.entries[i].adapter;
        request.target = list.entries[i].target;
        request.lun = list.entries[i].lun;
        handle = CdKitOpenDrive(request);
    }
    return handle;
}

CdHandle CdStartup() {
    CdKitLoad();
    driveHandle = CdOpenFirstDrive();
    return driveHandle;
}

void CdShutdown() {
    // Swapping in 0 first makes later readers see no drive and closes the handle only once.
    if (const CdHandle handle = driveHandle.exchange(0)) CdKitCloseDrive(handle);
    CdKitUnload();
}

CdHandle CdDriveHandle() { return driveHandle; }

void CdTakeUse() {
    std::lock_guard lock(useMutex);
    if (useCount <= 0) {
        CdStartup();
        useCount = 1;
    } else {
        ++useCount;
    }
}

void CdReleaseUse() {
    std::lock_guard lock(useMutex);
    if (--useCount <= 0) {
        CdShutdown();
        useCount = 0;
    }
}

int32_t CdUseCount() {
    std::lock_guard lock(useMutex);
    return useCount;
}

uint32_t GetBigEndian32(const uint8_t* bytes) {
    // Bytes 00 00 01 02 give 258.
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}
