// The CD extraction library: lists CD drives, opens one, reads its table
// of contents and reads raw CD-DA frames (2352 bytes: 588 stereo frames of
// 16-bit samples at 44100 Hz) by start address (LBA).
//
// ICdKit is the seam; the CdKit* functions call the kit in use. That is the
// one set with UseCdKit, else a default made at every CdKitLoad and dropped
// at CdKitUnload: the image drive described by the file that the
// environment variable KUVO_CD_IMAGE names (platform/cd/image_cd_kit.h), or,
// without it, the Linux CD-ROM drives (platform/cd/linux_cd_kit.h). A
// description that cannot be used gives no drive, and a user alert
// (platform/user_alert/user_alert.h) that says why.
//
// Callers use the library from one thread at a time per drive; the kits
// guard their own state, so the library needs no locks of the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An open drive; 0 = none.
using CdHandle = uintptr_t;

inline constexpr uint32_t kCdFrameBytes = 2352;
inline constexpr uint32_t kCdSamplesPerFrame = 588;
// The READ TOC response in LBA form: a 4-byte head and 8-byte descriptors.
inline constexpr size_t kCdTocBytes = 804;
inline constexpr size_t kCdTocHeadBytes = 4;
inline constexpr size_t kCdTocDescriptorBytes = 8;
// Descriptor byte 1: ADR in the high nibble, control in the low one.
inline constexpr uint8_t kCdControlDataTrack = 0x04;
// The parameter that chooses how the table of contents gives addresses;
// value 0 asks for LBA.
inline constexpr uint32_t kCdParamTocAddressing = 0x24;
inline constexpr uint8_t kCdDriveListCapacity = 8;

using CdToc = uint8_t[kCdTocBytes];

// Request and result of one audio read. The caller fills start and frame
// count; the library replaces the frame count by the frames read and puts
// them at `dataOffset` bytes into `data`, whose size is `capacity`.
struct CdReadBuffer {
    uint32_t startAddress = 0;
    uint32_t frameCount = 0;
    uint32_t capacity = 0;
    uint32_t bytesRead = 0;
    uint32_t status = 0;
    int32_t dataOffset = 0;
    std::vector<uint8_t> data;
};

// Room for `frames` frames, every field 0 but the capacity; null when the
// memory cannot be had.
std::unique_ptr<CdReadBuffer> NewCdReadBuffer(uint32_t frames);

struct CdDriveEntry {
    uint8_t adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    char identification[117] = {};
};

struct CdDriveList {
    uint8_t capacity = 0;
    uint8_t count = 0;
    CdDriveEntry entries[kCdDriveListCapacity];
};

// What opens one listed drive.
struct CdDriveRequest {
    uint8_t size = 16;
    uint8_t version = 1;
    uint8_t adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t readType = 0;
};

class ICdKit {
public:
    virtual ~ICdKit() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    // Fills count and entries, up to the list's capacity.
    virtual void ListDrives(CdDriveList& list) = 0;
    virtual CdHandle OpenDrive(const CdDriveRequest& request) = 0;
    virtual void CloseDrive(CdHandle drive) = 0;
    virtual void SetParam(CdHandle drive, uint32_t code, uint32_t value) = 0;
    // 1 on success, with the table in `toc`.
    virtual int ReadToc(CdHandle drive, CdToc& toc) = 0;
    // 1 on success: up to the frame count from the start address.
    virtual int ReadAudio(CdHandle drive, CdReadBuffer& buffer) = 0;
};

// Borrows `kit` as the library until called again; null returns to the
// default. Not while the library is loaded.
void UseCdKit(ICdKit* kit);

void CdKitLoad();
void CdKitUnload();
void CdKitListDrives(CdDriveList& list);
CdHandle CdKitOpenDrive(const CdDriveRequest& request);
void CdKitCloseDrive(CdHandle drive);
void CdKitSetParam(CdHandle drive, uint32_t code, uint32_t value);
int CdKitReadToc(CdHandle drive, CdToc& toc);
int CdKitReadAudio(CdHandle drive, CdReadBuffer& buffer);
