/*
 * Sends the CdKit* calls to the kit in use and builds the default kit. A borrowed kit, when set,
 * wins over the default. CdKitLoad makes a new default only when no kit is borrowed, and
 * CdKitUnload drops it. While no kit exists, each call does nothing or returns 0.
 */
#include "platform/cd/cd_kit.h"

#include <cstdlib>
#include <new>
#include <string>

#include "platform/cd/image_cd_kit.h"
#include "platform/cd/linux_cd_kit.h"
#include "platform/user_alert/user_alert.h"

namespace {

ICdKit* borrowedKit = nullptr;
std::unique_ptr<ICdKit> defaultKit;

std::unique_ptr<ICdKit> MakeDefaultKit() {
    const char* image = std::getenv(kCdImageVariable);
    // An empty variable counts as unset and leads to the Linux drives.
    if (image && *image) {
        // Without its drive the track cannot be read; the user learns why.
        std::string failure;
        std::unique_ptr<ImageCdKit> kit = LoadImageCdKit(image, failure);
        // On failure the alert is shown and null is returned, so there is no kit and every call
        // finds no drive.
        if (!kit) UserAlert(failure.c_str());
        return kit;
    }
    return std::make_unique<LinuxCdKit>();
}

// The kit in use; null only between an unload and the next load of the
// default, when every call finds no drive.
ICdKit* Kit() { return borrowedKit ? borrowedKit : defaultKit.get(); }

}  // namespace

std::unique_ptr<CdReadBuffer> NewCdReadBuffer(uint32_t frames) {
    // Refuses counts whose size in bytes would pass 32 bits; 1826091 frames is the most allowed.
    if (frames > UINT32_MAX / kCdFrameBytes) return nullptr;
    try {
        auto buffer = std::make_unique<CdReadBuffer>();
        buffer->capacity = frames * kCdFrameBytes;
        buffer->data.assign(buffer->capacity, 0);
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void UseCdKit(ICdKit* kit) { borrowedKit = kit; }

void CdKitLoad() {
    if (!borrowedKit) {
        try {
            // Running out of memory leaves no default kit instead of throwing out of the load.
            defaultKit = MakeDefaultKit();
        } catch (const std::bad_alloc&) {
            defaultKit.reset();
        }
    }
    if (ICdKit* kit = Kit()) kit->Load();
}

void CdKitUnload() {
    if (ICdKit* kit = Kit()) kit->Unload();
    // The kit is unloaded before the default is dropped; a borrowed kit stays set.
    defaultKit.reset();
}

void CdKitListDrives(CdDriveList& list) {
    list.count = 0;
    if (ICdKit* kit = Kit()) kit->ListDrives(list);
}

CdHandle CdKitOpenDrive(const CdDriveRequest& request) {
    ICdKit* kit = Kit();
    return kit ? kit->OpenDrive(request) : 0;
}

void CdKitCloseDrive(CdHandle drive) {
    if (ICdKit* kit = Kit()) kit->CloseDrive(drive);
}

void CdKitSetParam(CdHandle drive, uint32_t code, uint32_t value) {
    if (ICdKit* kit = Kit()) kit->SetParam(drive, code, value);
}

int CdKitReadToc(CdHandle drive, CdToc& toc) {
    ICdKit* kit = Kit();
    return kit ? kit->ReadToc(drive, toc) : 0;
}

int CdKitReadAudio(CdHandle drive, CdReadBuffer& buffer) {
    ICdKit* kit = Kit();
    return kit ? kit->ReadAudio(drive, buffer) : 0;
}
