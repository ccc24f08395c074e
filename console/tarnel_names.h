// File names of a tarnel run, derived from its file argument.
//
// A path's file-name part is what follows its last "/", the only separator of
// folders: ":" and "\" are characters of a name like any other. Only that
// part decides whether the argument has an extension and where the base name
// ends, so "./song.wav" and "dir.v2/song" name "song" in their directories.
// Every name is checked against a slot's limit before it is used.
#pragma once

#include <string>
#include <string_view>

// Offset of the file-name part of path.
size_t file_part_offset(std::string_view path);
// The argument cut before the first "." of its file-name part.
std::string make_base_name(std::string_view argument);
// The argument, with extension (".wav", ".gs", ...) appended when its
// file-name part has no ".".
std::string input_name(std::string_view argument, std::string_view extension);
// The file-name part of base alone, so that the file goes into the current
// directory.
std::string bare_name(std::string_view base);
// Throws the slot's name-length text when name exceeds 255 characters.
void check_name_length(std::string_view name);
