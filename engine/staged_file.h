// Writing a file so that it appears whole or not at all.
//
// The content is written beside the file, in a fresh folder of its own that
// only this process may enter, and moved over the file only once the writer
// has reported success and the bytes have been flushed to the disk; a failed
// write removes the staging copy and leaves any earlier file as it was. A
// file that replaces another keeps the permission bits of the one it
// replaces; a new file has the mode the writer gave it. The copy has the
// file's own name inside the folder, so it fits whatever name the file can
// have, and nobody else can place a link where the content is written. A
// file the user may not write is refused as if it could not be created.
//
// A symbolic link at the name stays a link: the file it finally names
// (final_target.h) is the one written, staged in that file's folder and
// moved over it, as the plain write would write through the link. A
// dangling link gets its file made where it points; a link whose folder is
// missing, one that may not be followed, or one that names no regular file
// (a pipe, a device), fails the write and nothing changes.
//
// A write holds a lock on its folder (flock) from just after it made the
// folder until the folder is gone. A write that was stopped part way
// (killed, or cut off by a file-size limit) leaves its folder behind, empty
// or holding part of the copy; the next write of the same name removes such
// folders that are empty or hold only a copy of that name, are private to
// this user as a write makes them, and whose lock nobody holds. A folder
// whose write has made it and not yet locked it is empty and free, so a
// write may take it away then; its write finds it gone once it holds the
// lock and makes a new one. A folder of a write that holds its lock is never
// touched, in this process or another.
#pragma once

#include <functional>

// Names of the staging folders begin with this.
inline constexpr char staging_folder_prefix[] = ".partial-";

// Runs write on the staging path; true when it returned true and the file
// then took the place of name. Tests look in at the steps of a write
// through staged_file_steps.h.
bool write_staged(const char* name, const std::function<bool(const char* path)>& write);
