// An ALSA configuration of the test's own in place of the machine's and the
// user's, while the object lives: ALSA_CONFIG_PATH names a file in a fresh
// directory, so alsa-lib reads neither the system's files nor ~/.asoundrc.
// The previous values of the variables it sets come back when the object
// goes.
//
// AlsaDefault::file_plugin makes ALSA's `default` the `file` plugin over
// `null`, as a machine without a card whose default reaches a sound server:
// what is played on it lands raw in played(), as the device took it, and a
// capture reads the bytes given to feed() before it opened, then leaves its
// buffers as they were. Neither direction keeps time: both run as fast as they
// are driven. AlsaDefault::unopenable gives a `default` that no open reaches, as
// a machine without a card and without a server. AlsaDefault::sound_server
// makes `default` (pcm and ctl) the PulseAudio plugin on the server at the
// socket given, which keeps time (see timed_sound_server.h); the plugin's
// client reads its cookie and its configuration (no autospawn) from the
// test's directory, never the user's. An AlsaServerDefault is a server's
// own: the configuration text that reaches it (PipeWire's plugin, JACK's
// behind `plug`) and the variables its client library needs, set while the
// object lives. FixedPeriods makes `default` what JACK users make it:
// `plug` in front of a device that takes periods only of whole blocks of a
// fixed size, in one format (support/alsa_fixed_period_pcm.c); it keeps no
// time either, and played() and feed() work as for the `file` plugin. Make
// it before the first ALSA call of the test, on the test's own thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace testsig {

enum class AlsaDefault { file_plugin, unopenable, sound_server };

struct AlsaServerDefault {
    std::string config;
    std::vector<std::pair<std::string, std::string>> variables;
};

// The device behind `plug`: its block in frames, and the one format it takes
// (an ALSA format name such as "FLOAT_LE").
struct FixedPeriods {
    unsigned block;
    unsigned rate;
    unsigned channels;
    std::string format;
};

class AlsaConfig {
public:
    // `socket`: the server's socket, for AlsaDefault::sound_server only.
    explicit AlsaConfig(AlsaDefault kind, const std::string& socket = {});
    explicit AlsaConfig(const AlsaServerDefault& server);
    explicit AlsaConfig(const FixedPeriods& device);
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;

    // What the default's playback wrote since it last opened (empty before).
    std::vector<uint8_t> played() const;
    // Its size in bytes, without reading it.
    uint64_t played_size() const;
    // Where FixedPeriods' device writes what it plays: a test may stand a
    // named pipe there (see support/alsa_fixed_period_pcm.c).
    std::string played_file() const { return dir_.file("played.raw"); }
    // What the default's capture reads, from its next open on.
    void feed(const std::vector<uint8_t>& bytes) const;

private:
    std::string path() const { return dir_.file("asound.conf"); }
    // Sets `name` to `value` until the object goes.
    void set(const std::string& name, const std::string& value);

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

}  // namespace testsig
