// Speed of tarnel with a large settings file: a run without arguments reads
// "tarnel.ini", prints its usage and writes the file back. Two files: one of
// 200,000 short lines and one holding a single line of 10 MB, each as
// wall-clock seconds of the tarnel process, best of three runs.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/quiet_tarnel.h"
#include "support/temp_dir.h"

namespace {

constexpr int runs = 3;

// Wall-clock seconds of one run of tarnel without arguments in directory;
// negative when it did not end with the usage's exit code.
double seconds_of_run(const std::string& directory) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = start_quiet_tarnel(directory, nullptr);
    if (child < 0) return -1.0;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 3) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs over a settings file of that text; negative on a
// failed run.
double best_seconds_with(const std::string& text) {
    testsig::TempDir dir;
    double best = -1.0;
    for (int run = 0; run < runs; ++run) {
        // Each run starts from the file as written: the one before rewrote it.
        std::ofstream(dir.file("tarnel.ini"), std::ios::binary) << text;
        const double seconds = seconds_of_run(dir.path().string());
        if (seconds < 0.0) return -1.0;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main() {
    std::string many_lines;
    for (int i = 0; i < 200000; ++i) many_lines += "Comment line " + std::to_string(i) + "\n";
    const std::string one_long_line(10 * 1000 * 1000, 'x');
    const double many = best_seconds_with(many_lines);
    const double long_line = best_seconds_with(one_long_line + "\n");
    if (many < 0.0 || long_line < 0.0) {
        std::fprintf(stderr, "settings_file_bench: a tarnel run failed\n");
        return 1;
    }
    std::printf("tarnel with a tarnel.ini of 200000 lines: %.3f s\n", many);
    std::printf("tarnel with a tarnel.ini of one 10 MB line: %.3f s\n", long_line);
    return 0;
}
