// Runs a shell command and reads what it prints: for tests that read a
// program's symbols, its libraries or an independent tool's view of a file.
// The command is the caller's own text, never built from what a test reads.
// A command that runs past its limit is killed with everything it started,
// and its output says so, so a test never waits for ever on a tool.
#pragma once

#include <chrono>
#include <string>

namespace testsig {

struct CommandOutput {
    bool ran = false;        // the shell could be started
    bool succeeded = false;  // it ran and exited with 0 within its limit
    std::string text;        // its standard output (with 2>&1 in the command, its errors too)
};

CommandOutput output_of_command(const std::string& command,
                                std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace testsig
