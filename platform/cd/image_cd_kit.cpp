/*
 * Implements the CD extraction interface over an in-memory image: one drive with handle 1, a table
 * of contents built from the image's tracks or copied from raw bytes, and audio frames read from
 * an optional file. Every public member takes the mutex before touching the image, the counts or
 * the addressing flag, and the private helpers run under that lock. ReadToc succeeds only after
 * SetParam chose LBA addressing following the latest OpenDrive, because each open clears that
 * choice. LoadImageCdKit reads and parses a description file and resolves the audio path against
 * the description's directory.
 */
#include "platform/cd/image_cd_kit.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/file/whole_file.h"

namespace {

// The one drive an image has.
constexpr CdHandle kImageDrive = 1;
// Track number given to the descriptor that closes the table, after the last real track.
constexpr uint8_t kLeadOutTrack = 0xAA;
// Copied with its terminating null, so the entry's identification field must hold at least sizeof
// kIdentification bytes.
constexpr char kIdentification[] = "Kuvo image drive";

// Writes v most significant byte first, as the table stores addresses; 0x00012345 becomes 00 01 23
// 45.
void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Writes eight bytes: a reserved byte, the ADR and control byte, the track number, another
// reserved byte, then the start address in big-endian order. The data-track control bit is set
// only for data tracks.
void PutDescriptor(uint8_t* out, uint8_t number, uint32_t start, bool data) {
    out[0] = 0;
    // ADR 1: the sub-channel gives the current position.
    out[1] = static_cast<uint8_t>(0x10 | (data ? kCdControlDataTrack : 0));
    out[2] = number;
    out[3] = 0;
    PutBigEndian32(out + 4, start);
}

}  // namespace

ImageCdKit::ImageCdKit(CdImage image, std::unique_ptr<IFile> audio)
    : image_(std::move(image)), audio_(std::move(audio)) {}

void ImageCdKit::Load() {
    std::lock_guard lock(mutex_);
    ++counts_.loads;
}

void ImageCdKit::Unload() {
    std::lock_guard lock(mutex_);
    ++counts_.unloads;
}

void ImageCdKit::ListDrives(CdDriveList& list) {
    std::lock_guard lock(mutex_);
    list.count = 0;
    // A noDrive image lists nothing, and a list with no room stays empty rather than being written
    // past its end.
    if (image_.noDrive || list.capacity == 0) return;
    // Cleared first so that every field other than the identification reads as zero.
    list.entries[0] = CdDriveEntry{};
    std::memcpy(list.entries[0].identification, kIdentification, sizeof kIdentification);
    list.count = 1;
}

CdHandle ImageCdKit::OpenDrive(const CdDriveRequest& request) {
    std::lock_guard lock(mutex_);
    // Only the single drive at adapter 0, target 0, lun 0 opens, and only for a request of size 16
    // and version 1; any other request gets handle 0, which no other method accepts.
    if (image_.noDrive || request.size != 16 || request.version != 1 || request.adapter != 0 ||
        request.target != 0 || request.lun != 0)
        return 0;
    ++counts_.opens;
    // Each open clears the addressing choice, so SetParam must be called again before ReadToc can
    // succeed.
    lbaAddressing_ = false;
    return kImageDrive;
}

void ImageCdKit::CloseDrive(CdHandle drive) {
    std::lock_guard lock(mutex_);
    // Closes of other handles are not counted.
    if (drive == kImageDrive) ++counts_.closes;
}

void ImageCdKit::SetParam(CdHandle drive, uint32_t code, uint32_t value) {
    std::lock_guard lock(mutex_);
    // Value 0 for the addressing parameter selects LBA, and any other value clears it again; other
    // codes and other handles are ignored.
    if (drive == kImageDrive && code == kCdParamTocAddressing) lbaAddressing_ = value == 0;
}

void ImageCdKit::MakeToc(CdToc& toc) const {
    // The whole table is zeroed first, so bytes past the written descriptors read as 0.
    std::memset(toc, 0, sizeof toc);
    if (!image_.rawToc.empty()) {
        // A raw table from the image replaces the built one, cut to the table's size if it is
        // longer.
        std::memcpy(toc, image_.rawToc.data(), std::min(image_.rawToc.size(), sizeof toc));
        return;
    }
    // One descriptor slot is kept for the lead-out; tracks beyond this count are dropped.
    constexpr size_t kMostTracks = (kCdTocBytes - kCdTocHeadBytes) / kCdTocDescriptorBytes - 1;
    const size_t tracks = std::min(image_.tracks.size(), kMostTracks);
    // The length counts the two track-number bytes after it plus every descriptor; with 8-byte
    // descriptors, 3 tracks give 2 + 4 × 8 = 34.
    const size_t length = 2 + (tracks + 1) * kCdTocDescriptorBytes;
    toc[0] = static_cast<uint8_t>(length >> 8);
    toc[1] = static_cast<uint8_t>(length);
    // An image without tracks gets first track 1 and last track 0, an empty range.
    toc[2] = tracks ? image_.tracks.front().number : 1;
    toc[3] = tracks ? image_.tracks[tracks - 1].number : 0;
    uint8_t* out = toc + kCdTocHeadBytes;
    for (size_t i = 0; i < tracks; ++i, out += kCdTocDescriptorBytes)
        PutDescriptor(out, image_.tracks[i].number, image_.tracks[i].start, image_.tracks[i].data);
    // The lead-out always follows the last written track, starts at image_.leadOut and is marked
    // as audio.
    PutDescriptor(out, kLeadOutTrack, image_.leadOut, false);
}

int ImageCdKit::ReadToc(CdHandle drive, CdToc& toc) {
    std::lock_guard lock(mutex_);
    // Fails for any other handle, for an image told to fail the table read, and until LBA
    // addressing was chosen after the latest open.
    if (drive != kImageDrive || image_.tocFails || !lbaAddressing_) return 0;
    MakeToc(toc);
    return 1;
}

bool ImageCdKit::AllowRead(uint32_t address, uint32_t& frames) {
    // Each call at a failing address uses up one failure from the first matching fault with
    // failures left; once its value reaches 0, the address reads normally.
    for (CdImageFault& fault : image_.failingReads) {
        if (fault.address == address && fault.value > 0) {
            --fault.value;
            return false;
        }
    }
    for (const CdImageFault& fault : image_.shortReads)
        if (fault.address == address) frames = std::min(frames, fault.value);
    return true;
}

int ImageCdKit::ReadAudio(CdHandle drive, CdReadBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (drive != kImageDrive) return 0;
    // Every read on the drive is counted, including reads that then fail.
    ++counts_.reads;
    uint32_t frames = buffer.frameCount;
    if (!AllowRead(buffer.startAddress, frames)) return 0;
    // The 64-bit product cannot wrap; with 2352-byte frames, 16 frames make 37632 bytes.
    const uint64_t bytes = uint64_t{frames} * kCdFrameBytes;
    // The bytes must fit both the declared capacity and the buffer's real size.
    if (bytes > buffer.capacity || bytes > buffer.data.size()) return 0;
    // A read of zero frames, asked or capped, succeeds without touching the audio file, even when
    // there is none.
    if (bytes > 0) {
        // Frames lie back to back from LBA 0, so LBA 10 starts at byte 23520.
        const uint64_t offset = uint64_t{buffer.startAddress} * kCdFrameBytes;
        // A missing file, a failed seek or a short read past the end all fail the read.
        if (!audio_ || !audio_->Seek(offset) || audio_->Read(buffer.data.data(), bytes) != bytes) return 0;
    }
    // Reports the possibly capped frame count back to the caller.
    buffer.frameCount = frames;
    buffer.bytesRead = static_cast<uint32_t>(bytes);
    buffer.dataOffset = 0;
    buffer.status = 0;
    return 1;
}

CdImageCounts ImageCdKit::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

int ImageCdKit::OpenDrives() const {
    std::lock_guard lock(mutex_);
    return counts_.opens - counts_.closes;
}

std::unique_ptr<ImageCdKit> LoadImageCdKit(const char* descriptionPath, std::string& failure) {
    // Prefix of every failure text; a null path leaves the name empty.
    const std::string named = std::string("The CD image description ") + (descriptionPath ? descriptionPath : "");
    const WholeFile file = ReadWholeFile(descriptionPath, kCdImageDescriptionLimit);
    switch (file.status) {
        case WholeFileStatus::read: break;
        case WholeFileStatus::not_regular: failure = named + " is not a regular file"; return nullptr;
        case WholeFileStatus::too_large: failure = named + " is larger than 1 MiB"; return nullptr;
        case WholeFileStatus::missing:
        case WholeFileStatus::failed:
            // A missing file and any other read failure share one message, built from the saved
            // errno.
            failure = named + " can not be read: " + std::strerror(file.error);
            return nullptr;
    }
    CdImage image;
    std::string audioPath;
    int errorLine = 0;
    if (!ParseCdImageDescription(file.text, image, audioPath, errorLine)) {
        failure = named + " has a bad statement in line " + std::to_string(errorLine);
        return nullptr;
    }
    std::unique_ptr<IFile> audio;
    if (!audioPath.empty()) {
        std::filesystem::path path(audioPath);
        // A relative audio path is taken from the description's directory, not the working
        // directory; "a/disc.txt" naming "disc.raw" opens "a/disc.raw".
        if (path.is_relative()) path = std::filesystem::path(descriptionPath).parent_path() / path;
        // A file that does not open leaves audio null, so the kit still loads, but every nonempty
        // audio read fails.
        audio = OpenFileForReading(path.string().c_str());
    }
    // Cleared on success so that no earlier text remains.
    failure.clear();
    return std::make_unique<ImageCdKit>(std::move(image), std::move(audio));
}
