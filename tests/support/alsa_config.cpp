/*
 * Writes the ALSA configuration chosen by each constructor into the object's temporary directory,
 * then points ALSA_CONFIG_PATH at it. Every variable change goes through set, which first records
 * the variable's earlier value, or its absence, in previous_. The destructor replays that record
 * backwards, so a variable that was set twice ends at its value from before the object. played and
 * played_size read what playback wrote to played.raw, giving empty or zero while that file does
 * not exist yet.
 */
#include "support/alsa_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsig {

namespace {

// Playback and capture are separate `file` plugins: one that captures also
// writes what it read to its own output, which must not be the playback's.
std::string FilePluginDefault(const TempDir& dir) {
    // asym gives playback and capture separate slaves, both over null, so no card is opened.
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

std::string FixedPeriodsDefault(const TempDir& dir, const FixedPeriods& device) {
    // KUVO_FIXED_PERIOD_PCM is a string-literal macro joined to its neighbouring literals at
    // compile time; it names the module the pcm_type entry loads.
    return "pcm_type.fixed_period { lib \"" KUVO_FIXED_PERIOD_PCM "\" }\n"
           "pcm.blocks { type fixed_period; block " + std::to_string(device.block) + "; rate " +
           std::to_string(device.rate) + "; channels " + std::to_string(device.channels) + "; format \"" +
           device.format + "\"; file \"" + dir.file("played.raw") + "\"; infile \"" + dir.file("fed.raw") +
           "\" }\n"
           "pcm.!default { type plug; slave.pcm \"blocks\" }\n";
}

std::string SoundServerDefault(const std::string& socket) {
    // pcm and ctl get the same server string, so mixer and playback reach one server.
    const std::string server = "server \"unix:" + socket + "\"";
    return "pcm.!default { type pulse; " + server + " }\nctl.!default { type pulse; " + server + " }\n";
}

}  // namespace

AlsaConfig::AlsaConfig(AlsaDefault kind, const std::string& socket) {
    std::ofstream config(path());
    switch (kind) {
    case AlsaDefault::file_plugin:
        config << FilePluginDefault(dir_);
        break;
    case AlsaDefault::unopenable:
        config << UnopenableDefault();
        break;
    case AlsaDefault::sound_server:
        // Thrown before any variable changes, so nothing needs to be restored.
        if (socket.empty()) throw std::invalid_argument("a sound server's default needs its socket");
        config << SoundServerDefault(socket);
        // autospawn = no keeps the client from starting a server of its own when the socket is not
        // there.
        std::ofstream(dir_.file("client.conf")) << "autospawn = no\n";
        set("PULSE_CLIENTCONFIG", dir_.file("client.conf"));
        set("PULSE_COOKIE", dir_.file("cookie"));
        break;
    }
    // Closing flushes the configuration to disk before ALSA_CONFIG_PATH points at it.
    config.close();
    // Runs for all three kinds and leaves fed.raw empty, so a capture opened before any feed finds
    // its infile.
    write_bytes(dir_.file("fed.raw"), {});
    set("ALSA_CONFIG_PATH", path());
}

AlsaConfig::AlsaConfig(const AlsaServerDefault& server) {
    // The temporary stream is destroyed, and so flushed, at the end of this statement, before the
    // path is published.
    std::ofstream(path()) << server.config;
    for (const auto& [name, value] : server.variables) set(name, value);
    set("ALSA_CONFIG_PATH", path());
}

AlsaConfig::AlsaConfig(const FixedPeriods& device) {
    std::ofstream(path()) << FixedPeriodsDefault(dir_, device);
    write_bytes(dir_.file("fed.raw"), {});
    set("ALSA_CONFIG_PATH", path());
}

AlsaConfig::~AlsaConfig() {
    // Restoring newest first means a name set several times ends at the value recorded by its
    // first set.
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
        if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else ::unsetenv(it->first.c_str());
    }
}

void AlsaConfig::set(const std::string& name, const std::string& value) {
    std::optional<std::string> was;
    // A null from getenv leaves was empty, so the destructor unsets the name instead of setting
    // it.
    if (const char* current = std::getenv(name.c_str())) was = current;
    previous_.emplace_back(name, std::move(was));
    // The entry is recorded before setenv runs, so even a failed set is undone.
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) throw std::runtime_error("setenv failed");
}

std::vector<uint8_t> AlsaConfig::played() const {
    const std::string file = dir_.file("played.raw");
    // played.raw exists only once playback has opened, so until then the result is an empty
    // vector.
    return std::filesystem::exists(file) ? read_bytes(file) : std::vector<uint8_t>{};
}

uint64_t AlsaConfig::played_size() const {
    std::error_code missing;
    // The error_code overload does not throw; a missing file counts as zero bytes.
    const uintmax_t size = std::filesystem::file_size(dir_.file("played.raw"), missing);
    return missing ? 0 : size;
}

// This is the infile the capture side opens, so it reads these bytes on its next open.
void AlsaConfig::feed(const std::vector<uint8_t>& bytes) const { write_bytes(dir_.file("fed.raw"), bytes); }

}  // namespace testsig
