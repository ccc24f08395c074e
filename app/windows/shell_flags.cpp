/*
 * A single function-local ShellFlags instance; clearing it resets every field to its default.
 */
#include "app/windows/shell_flags.h"

int32_t ActiveChildKind = ckNone;

ShellFlags& GetShellFlags() {
    static ShellFlags flags;
    return flags;
}

void ClearShellFlags() { GetShellFlags() = ShellFlags{}; }
