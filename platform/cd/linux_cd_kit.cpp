/*
 * Implements the CD interface over the Linux CD-ROM devices /dev/sr0 to /dev/sr31 using kernel
 * ioctls. A handle is the open file descriptor plus one, so handle 0 can signal failure while
 * descriptor 0 stays usable; CloseDrive, ReadToc and ReadAudio turn a handle back into a
 * descriptor with Descriptor. The table of contents is assembled from the header query and one LBA
 * entry query per track plus the lead-out. Load, Unload and SetParam do nothing.
 */
#include "platform/cd/linux_cd_kit.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Device numbers looked at; more CD drives than this on one machine are
// not expected.
constexpr int kHighestDevice = 31;
// Descriptor slots in the table, the lead-out's included.
constexpr size_t kMostDescriptors = (kCdTocBytes - kCdTocHeadBytes) / kCdTocDescriptorBytes;

std::string DevicePath(int number) { return "/dev/sr" + std::to_string(number); }

// An open CD-ROM device, or -1 when the device is missing or no CD-ROM.
int OpenCdDevice(const std::string& path) {
    // O_NONBLOCK lets a CD-ROM device open even without a disc in it, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The capability query fails on a device that is not a CD-ROM, which is then closed and
    // treated as missing.
    if (::ioctl(fd, CDROM_GET_CAPABILITY, 0) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Undoes the +1 of OpenDrive: handle 5 is descriptor 4.
int Descriptor(CdHandle drive) { return static_cast<int>(drive) - 1; }

void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Queries one track's entry in LBA form and writes it as an eight-byte descriptor, ADR in the high
// nibble and control in the low; false when the query fails.
bool PutDescriptor(int fd, uint8_t track, uint8_t* out) {
    cdrom_tocentry entry{};
    entry.cdte_track = track;
    entry.cdte_format = CDROM_LBA;
    if (::ioctl(fd, CDROMREADTOCENTRY, &entry) < 0) return false;
    out[0] = 0;
    out[1] = static_cast<uint8_t>(entry.cdte_adr << 4 | entry.cdte_ctrl);
    out[2] = track;
    out[3] = 0;
    PutBigEndian32(out + 4, static_cast<uint32_t>(entry.cdte_addr.lba));
    return true;
}

}  // namespace

void LinuxCdKit::ListDrives(CdDriveList& list) {
    list.count = 0;
    // Never fills more entries than the list says it holds, nor more than the list's fixed
    // capacity.
    const uint8_t room = std::min(list.capacity, kCdDriveListCapacity);
    for (int number = 0; number <= kHighestDevice && list.count < room; ++number) {
        const std::string path = DevicePath(number);
        const int fd = OpenCdDevice(path);
        if (fd < 0) continue;
        ::close(fd);
        CdDriveEntry& entry = list.entries[list.count++];
        entry = CdDriveEntry{};
        // Records the N of /dev/srN, which OpenDrive uses to reopen the device.
        entry.adapter = static_cast<uint8_t>(number);
        std::snprintf(entry.identification, sizeof entry.identification, "%s", path.c_str());
    }
}

CdHandle LinuxCdKit::OpenDrive(const CdDriveRequest& request) {
    // Only the adapter selects the device; target, lun, size and version are not checked.
    const int fd = OpenCdDevice(DevicePath(request.adapter));
    // The +1 keeps descriptor 0 distinct from the failure handle 0.
    return fd < 0 ? 0 : static_cast<CdHandle>(fd) + 1;
}

void LinuxCdKit::CloseDrive(CdHandle drive) {
    if (drive != 0) ::close(Descriptor(drive));
}

int LinuxCdKit::ReadToc(CdHandle drive, CdToc& toc) {
    if (drive == 0) return 0;
    const int fd = Descriptor(drive);
    cdrom_tochdr head{};
    if (::ioctl(fd, CDROMREADTOCHDR, &head) < 0) return 0;
    // A last track below the first gives no table.
    if (head.cdth_trk1 < head.cdth_trk0) return 0;
    // The tracks and the lead-out after them must fit the table.
    const size_t tracks = size_t{head.cdth_trk1} - head.cdth_trk0 + 1;
    // For example, 99 tracks need 100 slots with the lead-out.
    if (tracks + 1 > kMostDescriptors) return 0;

    // Bytes past the written descriptors read as 0.
    std::memset(toc, 0, sizeof toc);
    const size_t length = 2 + (tracks + 1) * kCdTocDescriptorBytes;
    toc[0] = static_cast<uint8_t>(length >> 8);
    toc[1] = static_cast<uint8_t>(length);
    toc[2] = head.cdth_trk0;
    toc[3] = head.cdth_trk1;
    uint8_t* out = toc + kCdTocHeadBytes;
    for (size_t i = 0; i < tracks; ++i, out += kCdTocDescriptorBytes)
        if (!PutDescriptor(fd, static_cast<uint8_t>(head.cdth_trk0 + i), out)) return 0;
    return PutDescriptor(fd, CDROM_LEADOUT, out) ? 1 : 0;
}

int LinuxCdKit::ReadAudio(CdHandle drive, CdReadBuffer& buffer) {
    if (drive == 0) return 0;
    // The 64-bit product cannot wrap before the capacity checks.
    const uint64_t bytes = uint64_t{buffer.frameCount} * kCdFrameBytes;
    if (bytes > buffer.capacity || bytes > buffer.data.size()) return 0;
    cdrom_read_audio request{};
    request.addr.lba = static_cast<int>(buffer.startAddress);
    request.addr_format = CDROM_LBA;
    request.nframes = static_cast<int>(buffer.frameCount);
    request.buf = buffer.data.data();
    // frameCount is left as asked, since success means every frame was read.
    if (::ioctl(Descriptor(drive), CDROMREADAUDIO, &request) < 0) return 0;
    // The kernel reads all frames asked or fails the call.
    buffer.bytesRead = static_cast<uint32_t>(bytes);
    buffer.dataOffset = 0;
    buffer.status = 0;
    return 1;
}
