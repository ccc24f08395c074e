// The monitor of a JACK server of the tests' own, which has none of its own:
// a client named by its one argument (on the server that
// JACK_DEFAULT_SERVER names) with two inputs, `in_1` and `in_2`, where the
// test's ALSA default plays, and one output, `out`, where it records. It
// writes what it hears, the mean of its inputs as 16-bit little-endian mono
// at the server's rate, to its standard output from its start, silence
// included, as parec does on a sink's monitor; and it sends the same mean
// to `out`, so that a recording hears what was played. It waits up to 10 s
// for the server to come up, and ends when the server goes.
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Monitor {
    jack_port_t* in[2] = {nullptr, nullptr};
    jack_port_t* out = nullptr;
    jack_ringbuffer_t* heard = nullptr;
    std::atomic<bool> gone{false};
};

int16_t Sample(float value) {
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return int16_t(std::lrint(scaled));
}

// The server's thread, once a period: the mean of the inputs goes to the
// output and, as 16-bit samples, into the ring that main() writes out.
int Process(jack_nframes_t frames, void* arg) {
    auto& monitor = *static_cast<Monitor*>(arg);
    const auto* left = static_cast<const float*>(jack_port_get_buffer(monitor.in[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(monitor.in[1], frames));
    auto* out = static_cast<float*>(jack_port_get_buffer(monitor.out, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        out[i] = (left[i] + right[i]) / 2;
        const int16_t sample = Sample(out[i]);
        // A ring that main() does not empty in time loses the newest frames,
        // never blocks the server.
        if (jack_ringbuffer_write_space(monitor.heard) >= sizeof sample)
            jack_ringbuffer_write(monitor.heard, reinterpret_cast<const char*>(&sample), sizeof sample);
    }
    return 0;
}

void Shutdown(void* arg) { static_cast<Monitor*>(arg)->gone = true; }

jack_client_t* OpenWithin(const char* name, std::chrono::seconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit;;) {
        jack_status_t status{};
        if (jack_client_t* client = jack_client_open(name, JackNoStartServer, &status)) return client;
        if (std::chrono::steady_clock::now() >= until) return nullptr;
        std::this_thread::sleep_for(50ms);
    }
}

bool WriteAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(1, data, size);
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CLIENT-NAME\n", argv[0]);
        return 2;
    }
    jack_client_t* client = OpenWithin(argv[1], 10s);
    if (!client) {
        std::fprintf(stderr, "%s: no JACK server answered within 10 s\n", argv[1]);
        return 1;
    }
    Monitor monitor;
    // Ten seconds of the server's rate: main() empties it every few ms.
    monitor.heard = jack_ringbuffer_create(size_t(jack_get_sample_rate(client)) * 10 * sizeof(int16_t));
    monitor.in[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    monitor.in[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    monitor.out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!monitor.heard || !monitor.in[0] || !monitor.in[1] || !monitor.out) {
        std::fprintf(stderr, "%s: cannot register its ports\n", argv[1]);
        return 1;
    }
    jack_set_process_callback(client, Process, &monitor);
    jack_on_shutdown(client, Shutdown, &monitor);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "%s: cannot activate\n", argv[1]);
        return 1;
    }
    std::vector<char> chunk(size_t(jack_get_sample_rate(client)) * sizeof(int16_t));
    while (!monitor.gone) {
        const size_t got = jack_ringbuffer_read(monitor.heard, chunk.data(), chunk.size());
        if (got > 0 && !WriteAll(chunk.data(), got)) break;
        if (got == 0) std::this_thread::sleep_for(5ms);
    }
    // The server is gone (or the output): what is left in the ring is
    // written, and the client is not closed, since its server cannot answer.
    const size_t left = jack_ringbuffer_read(monitor.heard, chunk.data(), chunk.size());
    WriteAll(chunk.data(), left);
    return monitor.gone ? 0 : 1;
}
