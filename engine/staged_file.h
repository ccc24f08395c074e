// Writing a file so that it appears whole or not at all.
//
// The content is written beside the file under a staging name and moved over
// it only once the writer has reported that every byte reached the disk; a
// failed write removes the staging file and leaves any earlier file as it
// was. A file the user may not write is refused as if it could not be
// created.
#pragma once

#include <functional>
#include <string>

// Name of the staging file of name.
std::string staged_file_name(const char* name);

// Runs write on the staging name; true when it returned true and the file
// then took the place of name.
bool write_staged(const char* name, const std::function<bool(const char* path)>& write);
