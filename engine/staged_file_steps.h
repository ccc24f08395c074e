// The steps of a staged write (staged_file.h) at which a test looks in: it
// stops the write there, or takes its folder away, as a kill or another
// write would. For tests alone; the program writes through the plain
// write_staged.
#pragma once

#include <functional>

#include "engine/staged_file.h"

enum class StagingStep {
    folder_made,  // the folder exists and is empty, and its lock is not yet held
    copy_moved,   // the copy has taken the file's place; the folder is empty and still locked
};

// write_staged, with at_step run at each step with the staging folder's
// path, on the calling thread.
bool write_staged(const char* name, const std::function<bool(const char* path)>& write,
                  const std::function<void(StagingStep, const char* folder)>& at_step);
