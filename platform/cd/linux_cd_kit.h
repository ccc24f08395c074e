// The CD extraction library on Linux: the CD-ROM drives /dev/sr0 onwards,
// reached through the kernel's CD-ROM ioctls.
//
// A drive is listed when its device opens and answers the capability
// query; the listed entry's adapter is the N of /dev/srN. The table of
// contents is always read with LBA addressing and audio with
// CDROMREADAUDIO, so the addressing parameter has nothing to do.
#pragma once

#include "platform/cd/cd_kit.h"

class LinuxCdKit final : public ICdKit {
public:
    void Load() override {}
    void Unload() override {}
    void ListDrives(CdDriveList& list) override;
    CdHandle OpenDrive(const CdDriveRequest& request) override;
    void CloseDrive(CdHandle drive) override;
    void SetParam(CdHandle, uint32_t, uint32_t) override {}
    int ReadToc(CdHandle drive, CdToc& toc) override;
    int ReadAudio(CdHandle drive, CdReadBuffer& buffer) override;
};
