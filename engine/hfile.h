// Files of the engine: a path coupled with a buffered stdio stream, a file
// that is deleted with its object, and the process-wide temporary files.
//
// Paths are Linux paths: "/" separates directories and there is no drive.
// hfile and htempfile belong to one thread at a time; the temporary-file state
// (directory and counter) is shared by the whole process and locked inside.
#pragma once

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "engine/hstring.h"

class hfile {
public:
    explicit hfile(const hstring& path);
    // directory joined with name: the name alone when the directory is null or
    // empty, otherwise with one "/" between them unless the directory ends
    // with one.
    hfile(const hstring& directory, const hstring& name);
    virtual ~hfile();
    hfile(const hfile&) = delete;
    hfile& operator=(const hfile&) = delete;

    const hstring& path() const { return path_; }
    FILE* stream() const { return stream_.get(); }

    // Closes first; mode 0 opens "rb", mode 1 "wb", any other mode nothing.
    bool open(int mode);
    void close();
    bool is_open() const { return stream_ != nullptr; }
    // True when open, or when anything (a file, a directory, a dangling link)
    // bears the path, or when that cannot be ruled out (no permission to look).
    bool exists() const;
    // Closes; true when the path did not exist or was deleted.
    bool remove();
    // Whether the file can be created; it does not exist afterwards.
    bool can_create();
    virtual bool is_temporary() const { return false; }

private:
    friend class htempfile;
    struct stream_closer {
        void operator()(FILE* stream) const { std::fclose(stream); }
    };
    using stream_ptr = std::unique_ptr<FILE, stream_closer>;

    hfile(const hstring& path, stream_ptr stream);

    hstring path_;
    stream_ptr stream_;
};

// A file deleted when its object is destroyed, unless it was kept. While it
// lives its path is listed among the live temporary files, which
// remove_temp_files spares.
class htempfile : public hfile {
public:
    // Copies the file's path and takes over its stream.
    explicit htempfile(hfile& file);
    ~htempfile() override;
    bool is_temporary() const override { return true; }
    // The file outlives the object: destroying it then only closes it.
    void keep() { kept_ = true; }

private:
    bool kept_ = false;
};

// Splits a path into drive (always the empty text on Linux), directory with
// its trailing "/", name without its extension, and extension with its dot.
// An absent part is the empty text.
void split_path(const hstring& path, hstring& drive, hstring& directory, hstring& name,
                hstring& extension);

// Directory of temporary files; starts as the empty text (the current
// directory).
void set_temp_dir(const hstring& directory);

// A new temporary file named prefix, the next number of the process-wide
// counter, ".", extension, in the temporary directory. The name is reserved
// by creating the file empty (mode 0600, never through a link); names already
// taken are skipped and their numbers used up. Throws "Too many temporary
// files" for the call that reaches number 10000 and "Can not create temporary
// file" when the file cannot be created.
std::unique_ptr<htempfile> make_temp_file(const hstring& prefix, const hstring& extension);

// Deletes every regular file (never a link's target, never a directory) of
// the temporary directory whose name is prefix, anything, ".", extension.
// Hidden names (a leading ".") and the files of live temporary objects are
// left alone; failures are ignored.
void remove_temp_files(const hstring& prefix, const hstring& extension);

// The paths of the temporary-file objects alive in the process, in the order
// they were made. Any thread.
std::vector<hstring> live_temp_files();
