#include "support/command_output.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testsig {

CommandOutput output_of_command(const std::string& command) {
    CommandOutput result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    result.ran = true;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.text.append(chunk.data(), n);
    const int status = pclose(pipe);
    result.succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace testsig
