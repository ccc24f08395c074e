/*
 * An ALSA external (ioplug) PCM plugin that a test steers through the process-wide Script. Each
 * open PCM is a ScriptedPcm whose position advances with the steady clock at its rate. Its
 * callbacks consult the script to hang, stand still, fail transfers or report the server gone. All
 * callbacks and the scripted_pcm functions share the script's one mutex; the callbacks that block
 * while hung wait on its condition variable, which Hang, Reset and Gone notify. Nothing is played:
 * playback only counts the frames written, and capture hands out silence.
 */
#include "support/doubles/scripted_pcm.h"

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    // While running, playback reports at least this delay, and a non-zero floor keeps a drained
    // PCM from running empty.
    snd_pcm_sframes_t delayFloor = 0;
    bool hung = false;
    // The next this many transfers fail with -EIO.
    int failTransfers = 0;
    // Pointer answers -EPIPE for every PCM while set.
    bool gone = false;
    uint64_t written = 0;
    int opens = 0;
    int prepares = 0;
    // PCMs open or being opened now; no Reset forgets them.
    int live = 0;
    // Each PCM takes the next number at its open; those below `stillBelow`
    // stand still.
    uint64_t opened = 0;
    uint64_t stillBelow = 0;
};

Script& TheScript() {
    // One script for the process, made on first use and shared by every PCM and every test; Reset
    // returns it to the start.
    static Script script;
    return script;
}

// One open PCM. Its frames move by the clock while it runs and the script
// does not hang it; `moved` counts the frames the server took (playback)
// or gave (capture) since the last prepare, `transferred` those the
// program wrote or read.
struct ScriptedPcm {
    // Handed to ALSA; its private_data points back here, which is how Of finds this object.
    snd_pcm_ioplug_t io{};
    int timer = -1;
    bool running = false;
    bool xrun = false;
    Clock::time_point since;
    uint64_t moved = 0;
    uint64_t transferred = 0;
    // Microseconds times the rate not yet a whole frame.
    uint64_t carry = 0;
    uint64_t number = 0;
};

ScriptedPcm& Of(snd_pcm_ioplug_t* io) { return *static_cast<ScriptedPcm*>(io->private_data); }

// With the script's lock held.
void WaitWhileHung(std::unique_lock<std::mutex>& lock) {
    Script& script = TheScript();
    script.changed.wait(lock, [&] { return !script.hung; });
}

// With the script's lock held: moves the frames the time since the last
// call holds.
void Move(ScriptedPcm& pcm) {
    const Script& script = TheScript();
    const auto now = Clock::now();
    // While not running, hung, overrun or stood still, the interval restarts without moving, so
    // that time is never counted later.
    if (!pcm.running || script.hung || pcm.xrun || pcm.number < script.stillBelow) {
        pcm.since = now;
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - pcm.since).count();
    pcm.since = now;
    // At 44100 Hz, 10 us gives 441000: no frame, carry 441000. A further 20 us gives 882000 +
    // 441000 = 1323000: one frame, carry 323000.
    const uint64_t scaled = uint64_t(elapsed) * pcm.io.rate + pcm.carry;
    pcm.carry = scaled % 1000000;
    pcm.moved += scaled / 1000000;
    if (pcm.io.stream == SND_PCM_STREAM_PLAYBACK) {
        // Playback cannot move past what was written. Reaching it is an underrun, unless a delay
        // floor is set, in which case the position just stops.
        if (pcm.moved >= pcm.transferred) {
            pcm.moved = pcm.transferred;
            // A card runs empty; the scripted server holds its last frames.
            if (script.delayFloor == 0) pcm.xrun = true;
        }
    } else if (pcm.moved - pcm.transferred > pcm.io.buffer_size) {
        pcm.xrun = true;
    }
}

int Start(snd_pcm_ioplug_t* io) {
    std::unique_lock lock(TheScript().mutex);
    // Start, Stop, Prepare and Pause block while hung; Pointer, Transfer and Delay do not block,
    // but Move makes no progress while hung.
    WaitWhileHung(lock);
    ScriptedPcm& pcm = Of(io);
    pcm.running = true;
    // Time before the start is not counted.
    pcm.since = Clock::now();
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    std::unique_lock lock(TheScript().mutex);
    WaitWhileHung(lock);
    Of(io).running = false;
    return 0;
}

int Prepare(snd_pcm_ioplug_t* io) {
    std::unique_lock lock(TheScript().mutex);
    WaitWhileHung(lock);
    ++TheScript().prepares;
    ScriptedPcm& pcm = Of(io);
    pcm.running = pcm.xrun = false;
    // Positions restart from zero and an overrun is cleared, which is how a program recovers after
    // -EPIPE.
    pcm.moved = pcm.transferred = pcm.carry = 0;
    return 0;
}

int Pause(snd_pcm_ioplug_t* io, int enable) {
    std::unique_lock lock(TheScript().mutex);
    WaitWhileHung(lock);
    ScriptedPcm& pcm = Of(io);
    // Frames up to the pause are counted before `running` changes, and none are counted while
    // paused.
    Move(pcm);
    pcm.running = !enable;
    pcm.since = Clock::now();
    return 0;
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    std::unique_lock lock(TheScript().mutex);
    ScriptedPcm& pcm = Of(io);
    Move(pcm);
    if (pcm.xrun || TheScript().gone) return -EPIPE;
    // The position within the ring buffer: 5000 frames moved with a 4096-frame buffer give 904.
    return snd_pcm_sframes_t(pcm.moved % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size) {
    std::unique_lock lock(TheScript().mutex);
    Script& script = TheScript();
    // Each failed transfer uses up one count and records no frames.
    if (script.failTransfers > 0) {
        --script.failTransfers;
        return -EIO;
    }
    ScriptedPcm& pcm = Of(io);
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
        script.written += size;
    else
        snd_pcm_areas_silence(areas, offset, io->channels, size, io->format);
    // Move measures playback against this and capture's lead over it.
    pcm.transferred += size;
    return snd_pcm_sframes_t(size);
}

int Delay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* delay) {
    std::unique_lock lock(TheScript().mutex);
    ScriptedPcm& pcm = Of(io);
    Move(pcm);
    if (io->stream == SND_PCM_STREAM_PLAYBACK) {
        *delay = snd_pcm_sframes_t(pcm.transferred - pcm.moved);
        if (pcm.running && *delay < TheScript().delayFloor) *delay = TheScript().delayFloor;
    } else {
        *delay = snd_pcm_sframes_t(pcm.moved - pcm.transferred);
    }
    return 0;
}

// The timer wakes a wait every 5 ms; the program then asks the PCM itself.
int PollRevents(snd_pcm_ioplug_t* io, struct pollfd* fds, unsigned int, unsigned short* revents) {
    uint64_t expirations = 0;
    if (fds[0].revents & POLLIN) {
        // Reading clears the timer's expirations. The fd is non-blocking, so the read just fails
        // when there is nothing to clear.
        if (::read(Of(io).timer, &expirations, sizeof expirations) < 0) {
            // Nothing to clear: another wait took it first.
        }
    }
    *revents = fds[0].revents ? (io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN) : 0;
    return 0;
}

// With the script's lock let go: one PCM less open or being opened.
void Gone() {
    Script& script = TheScript();
    std::lock_guard lock(script.mutex);
    // Lets AllClosedWithin wake to recheck `live`.
    --script.live;
    script.changed.notify_all();
}

int Close(snd_pcm_ioplug_t* io) {
    ScriptedPcm* pcm = &Of(io);
    ::close(pcm->timer);
    // Frees the object allocated by OpenScripted.
    delete pcm;
    Gone();
    return 0;
}

snd_pcm_ioplug_callback_t MakeCallbacks() {
    snd_pcm_ioplug_callback_t callbacks{};
    callbacks.start = Start;
    callbacks.stop = Stop;
    callbacks.pointer = Pointer;
    callbacks.transfer = Transfer;
    callbacks.close = Close;
    callbacks.prepare = Prepare;
    callbacks.pause = Pause;
    callbacks.poll_revents = PollRevents;
    callbacks.delay = Delay;
    return callbacks;
}

// Static, because each PCM's io.callback points at it for the PCM's lifetime.
const snd_pcm_ioplug_callback_t kCallbacks = MakeCallbacks();

// Offers only interleaved U8 or S16_LE, 1 to 2 channels, 8 to 48 kHz and the given period and
// buffer ranges; the first error ends it.
int Constrain(snd_pcm_ioplug_t* io) {
    static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE};
    int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
    if (err >= 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, formats);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 48000);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 2 << 20);
    return err;
}

int OpenScripted(snd_pcm_t** pcmp, const char* name, snd_pcm_stream_t stream, int mode) {
    {
        std::unique_lock lock(TheScript().mutex);
        // The PCM counts as live before the wait, so an open blocked by a hang keeps
        // AllClosedWithin from reporting all closed.
        ++TheScript().live;
        WaitWhileHung(lock);
    }
    auto* pcm = new ScriptedPcm;
    pcm->timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const itimerspec every5ms{{0, 5000000}, {0, 5000000}};
    // On each early failure, Gone takes back the count made above.
    if (pcm->timer < 0 || ::timerfd_settime(pcm->timer, 0, &every5ms, nullptr) < 0) {
        if (pcm->timer >= 0) ::close(pcm->timer);
        delete pcm;
        Gone();
        return -ENOMEM;
    }
    pcm->io.version = SND_PCM_IOPLUG_VERSION;
    pcm->io.name = "kuvo scripted PCM";
    pcm->io.callback = &kCallbacks;
    pcm->io.private_data = pcm;
    pcm->io.poll_fd = pcm->timer;
    pcm->io.poll_events = POLLIN;
    int err = snd_pcm_ioplug_create(&pcm->io, name, stream, mode);
    if (err < 0) {
        ::close(pcm->timer);
        delete pcm;
        Gone();
        return err;
    }
    err = Constrain(&pcm->io);
    if (err < 0) {
        snd_pcm_ioplug_delete(&pcm->io);
        return err;
    }
    *pcmp = pcm->io.pcm;
    std::lock_guard lock(TheScript().mutex);
    ++TheScript().opens;
    // Numbers are given in open order; StandStill freezes every PCM numbered below the count at
    // its call.
    pcm->number = TheScript().opened++;
    return 0;
}

}  // namespace

extern "C" {

// No configuration options are read.
SND_PCM_PLUGIN_DEFINE_FUNC(kuvo_scripted) {
    (void)root;
    (void)conf;
    return OpenScripted(pcmp, name, stream, mode);
}

SND_PCM_PLUGIN_SYMBOL(kuvo_scripted);
}

namespace scripted_pcm {

std::string AlsaDefault() {
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&OpenScripted), &info);
    // dladdr finds the shared object holding this code. When none is found, the library path is
    // left empty.
    return std::string("pcm_type.kuvo_scripted { lib \"") + (info.dli_fname ? info.dli_fname : "") +
           "\" }\npcm.!default { type kuvo_scripted }\n";
}

// `live` and `opened` are kept, so numbering continues; stillBelow returns to 0, so every PCM
// moves again.
void Reset() {
    Script& script = TheScript();
    std::lock_guard lock(script.mutex);
    script.delayFloor = 0;
    script.hung = false;
    script.failTransfers = 0;
    script.gone = false;
    script.written = 0;
    script.opens = 0;
    script.stillBelow = 0;
    script.prepares = 0;
    script.changed.notify_all();
}

void SetDelayFloor(uint32_t frames) {
    std::lock_guard lock(TheScript().mutex);
    TheScript().delayFloor = snd_pcm_sframes_t(frames);
}

void Hang(bool hung) {
    Script& script = TheScript();
    std::lock_guard lock(script.mutex);
    script.hung = hung;
    script.changed.notify_all();
}

void StandStill() {
    std::lock_guard lock(TheScript().mutex);
    // PCMs opened before this call stand still; later ones move.
    TheScript().stillBelow = TheScript().opened;
}

void FailTransfers(int count) {
    std::lock_guard lock(TheScript().mutex);
    TheScript().failTransfers = count;
}

void ServerGone(bool gone) {
    std::lock_guard lock(TheScript().mutex);
    TheScript().gone = gone;
}

int Prepares() {
    std::lock_guard lock(TheScript().mutex);
    return TheScript().prepares;
}

uint64_t FramesWritten() {
    std::lock_guard lock(TheScript().mutex);
    return TheScript().written;
}

bool AllClosedWithin(std::chrono::milliseconds limit) {
    Script& script = TheScript();
    std::unique_lock lock(script.mutex);
    // False when PCMs are still open or opening at the limit.
    return script.changed.wait_for(lock, limit, [&] { return script.live == 0; });
}

int Opens() {
    std::lock_guard lock(TheScript().mutex);
    return TheScript().opens;
}

}  // namespace scripted_pcm
