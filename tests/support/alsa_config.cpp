#include "support/alsa_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsig {

namespace {

constexpr char kVariable[] = "ALSA_CONFIG_PATH";

// Playback and capture are separate `file` plugins: one that captures also
// writes what it read to its own output, which must not be the playback's.
std::string FilePluginDefault(const TempDir& dir) {
    return "pcm.!default {\n"
           "  type asym\n"
           "  playback.pcm { type file; slave.pcm { type null }; format \"raw\"; file \"" +
           dir.file("played.raw") +
           "\" }\n"
           "  capture.pcm { type file; slave.pcm { type null }; format \"raw\"; file \"/dev/null\"; infile \"" +
           dir.file("fed.raw") +
           "\" }\n"
           "}\n";
}

// A card that no machine of the test has (no card at all, or fewer than 32).
std::string UnopenableDefault() { return "pcm.!default { type hw; card 31 }\n"; }

}  // namespace

AlsaConfig::AlsaConfig(AlsaDefault kind) {
    if (const char* value = std::getenv(kVariable)) previous_ = value;
    std::ofstream(path()) << (kind == AlsaDefault::file_plugin ? FilePluginDefault(dir_) : UnopenableDefault());
    write_bytes(dir_.file("fed.raw"), {});
    if (::setenv(kVariable, path().c_str(), 1) != 0) throw std::runtime_error("setenv failed");
}

AlsaConfig::~AlsaConfig() {
    if (previous_) ::setenv(kVariable, previous_->c_str(), 1);
    else ::unsetenv(kVariable);
}

std::vector<uint8_t> AlsaConfig::played() const {
    const std::string file = dir_.file("played.raw");
    return std::filesystem::exists(file) ? read_bytes(file) : std::vector<uint8_t>{};
}

uint64_t AlsaConfig::played_size() const {
    std::error_code missing;
    const uintmax_t size = std::filesystem::file_size(dir_.file("played.raw"), missing);
    return missing ? 0 : size;
}

void AlsaConfig::feed(const std::vector<uint8_t>& bytes) const { write_bytes(dir_.file("fed.raw"), bytes); }

}  // namespace testsig
