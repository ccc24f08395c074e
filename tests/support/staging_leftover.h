// What a staged write of a file that was killed part way leaves beside the
// file: its staging folder, private to the user, holding the part of the
// copy written so far under the file's own name. Header-only, so that only
// tests that link the engine pull in its staging names.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/staged_file.h"
#include "support/temp_dir.h"

namespace testsig {

// The folder's name, beside `name`.
inline std::string make_staging_leftover(const std::string& name, const std::vector<uint8_t>& part,
                                         const std::string& suffix = "k1lled") {
    const std::filesystem::path file(name);
    const std::string folder = std::string(staging_folder_prefix) + suffix;
    const std::filesystem::path path = file.parent_path() / folder;
    ::mkdir(path.c_str(), 0700);
    write_bytes((path / file.filename()).string(), part);
    return folder;
}

}  // namespace testsig
