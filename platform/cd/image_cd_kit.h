// An image drive: a CD drive made of a table of contents and a file of
// audio frames (platform/cd/cd_image_description.h), for tests and for users
// without a drive. It injects the faults its image names and counts the
// library's starts, the drive's opens and closes and the reads, so that a
// caller's use of the library can be checked.
//
// Frames read come from the audio file at LBA x 2352; a read that reaches
// past the file's end fails like an unreadable sector. The table of
// contents is given only in LBA form: asked before addressing parameter
// 0x24 was set to 0 after the drive was opened, the read fails.
//
// Every call may come from any thread; the kit locks its own state.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cd/cd_image_description.h"
#include "platform/cd/cd_kit.h"
#include "platform/file/file.h"

// Names the description file of the image drive to use instead of the
// system's drives.
inline constexpr char kCdImageVariable[] = "KUVO_CD_IMAGE";

struct CdImageCounts {
    int loads = 0;
    int unloads = 0;
    int opens = 0;
    int closes = 0;
    int reads = 0;
};

class ImageCdKit final : public ICdKit {
public:
    // `audio` may be null: every audio read then fails.
    ImageCdKit(CdImage image, std::unique_ptr<IFile> audio);
    ImageCdKit(const ImageCdKit&) = delete;
    ImageCdKit& operator=(const ImageCdKit&) = delete;

    void Load() override;
    void Unload() override;
    void ListDrives(CdDriveList& list) override;
    CdHandle OpenDrive(const CdDriveRequest& request) override;
    void CloseDrive(CdHandle drive) override;
    void SetParam(CdHandle drive, uint32_t code, uint32_t value) override;
    int ReadToc(CdHandle drive, CdToc& toc) override;
    int ReadAudio(CdHandle drive, CdReadBuffer& buffer) override;

    CdImageCounts Counts() const;
    // Drives opened and not yet closed.
    int OpenDrives() const;

private:
    void MakeToc(CdToc& toc) const;
    // Frames a read from `address` gives at most; false when it fails.
    bool AllowRead(uint32_t address, uint32_t& frames);

    mutable std::mutex mutex_;
    CdImage image_;
    std::unique_ptr<IFile> audio_;
    CdImageCounts counts_;
    bool lbaAddressing_ = false;
};

// A description holds a few lines a track; anything larger is no description.
inline constexpr uint64_t kCdImageDescriptionLimit = uint64_t{1} << 20;

// The image drive of a description file; null, with a text for the user
// that names the file in `failure`, when the file cannot be read, is no
// regular file (a device or a pipe is refused without reading it), is larger
// than kCdImageDescriptionLimit or does not parse. A missing audio file
// leaves the audio unreadable.
std::unique_ptr<ImageCdKit> LoadImageCdKit(const char* descriptionPath, std::string& failure);
