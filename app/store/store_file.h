// The program's store on disk: one text file in the registry editor's export
// format, read and written whole under an advisory lock.
//
// The lock is flock on "<file>.lock" beside the file, held from reading to
// writing, so two programs never interleave; whichever closes last wins. A
// write is staged in the file's folder, synced and renamed over the file, so
// the file is whole or unchanged. A link at the store's name stays a link:
// the file it names is the one read and replaced, and its lock lies beside
// that file. Texts of failures are the user's to read.
// One object per store file; GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/store/registry_image.h"

// ${XDG_CONFIG_HOME:-~/.config}/Kestrelvandomires/kuvo.reg
std::string DefaultStorePath();

// Files larger than this are not read (and not written over), and none is
// written: a store whose text would pass it keeps the earlier file, so every
// store the program writes is one it reads again.
constexpr uint64_t store_file_limit = uint64_t{64} << 20;

class StoreLock {
public:
    StoreLock() = default;
    ~StoreLock();
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Exclusive lock on ".lock" added to the file the path names (through a
    // link), creating the path's folder and the lock file when asked to;
    // waits a few seconds at most. Empty text on success.
    std::string acquire(const std::string& store_path, bool create);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class StoreFile {
public:
    explicit StoreFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // A missing file gives an empty image. Empty text on success.
    std::string load(RegistryImage& image) const;
    // Creates the folder when missing and replaces the file whole. Empty
    // text on success; on failure, also for a text past store_file_limit,
    // the earlier file is as it was.
    std::string save(const RegistryImage& image) const;

private:
    std::string path_;
};
