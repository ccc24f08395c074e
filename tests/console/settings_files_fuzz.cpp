// Fuzz target for the console program's settings and equalizer files: the
// same bytes read as "tarnel.ini" (records, every key read, checked and
// rewritten, the file saved, then rewritten again from what was saved, which
// must give the same bytes) and as "freqcorr.set".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console_settings.h"
#include "console/hini.h"
#include "engine/algorithm_data.h"

namespace {

char scratch[] = "/tmp/settings-fuzz-XXXXXX";

void remove_scratch_directory() {
    std::remove(settings_file_name);
    std::remove(freqcorr_file_name);
    ::rmdir(scratch);
}

bool enter_scratch_directory() {
    if (!::mkdtemp(scratch) || ::chdir(scratch) != 0) return false;
    std::atexit(remove_scratch_directory);
    return true;
}

void write_file(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

std::string read_file(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) std::abort();
    std::string text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
    return text;
}

// One run's rewrite of the settings file, as tarnel does it: every key read
// into the parameters, checked and written back, the file saved. Gives the
// bytes saved.
std::string rewrite_settings_file() {
    AlgorithmData settings;
    hini ini;
    ini.set_name(settings_file_name);
    if (ini.load() != 0) std::abort();
    for (const ini_binding& binding : ini_bindings) {
        AlgorithmParam& param = settings.params[binding.param];
        int32_t value = param.value;
        ini.get_int(binding.key, value);
        try {
            param.set(value);
        } catch (const char*) {
        }
        ini.set_int(binding.key, param.value);
    }
    for (int32_t i = 0; i < ini.count(); ++i)
        if (std::strlen(ini.record(i)) > 104) std::abort();
    if (ini.check_rewrite() != 0 || ini.save() != 0) std::abort();
    return read_file(settings_file_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = enter_scratch_directory();
    if (!ready) std::abort();

    write_file(settings_file_name, data, size);
    write_file(freqcorr_file_name, data, size);

    // Every rewrite is final at once: the next run reads back what this one
    // wrote and writes the same bytes again.
    const std::string first = rewrite_settings_file();
    if (rewrite_settings_file() != first) std::abort();

    AlgorithmData settings;
    load_freqcorr(settings);
    for (int16_t coefficient : settings.eq)
        if (coefficient < 0 || coefficient > eq_max) std::abort();
    return 0;
}
