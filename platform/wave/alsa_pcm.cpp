/*
 * Lists ALSA PCM devices card by card, maps wave device ids to ALSA device names and opens a PCM
 * for a wave format. AlsaPcmList caches the list under its mutex. Count enumerates afresh each
 * time, while Caps, DeviceName and Open enumerate only if nothing has been listed yet, so ids
 * follow the last Count. Open runs the ALSA open on a detached thread and waits for a bounded
 * time; a hung open is left to finish and close its PCM later.
 */
#include "platform/wave/alsa_pcm.h"

#include "platform/alsa/alsa_errors.h"
#include "platform/wave/alsa_hw_params.h"

namespace {

// Each PCM device on the card that has the requested stream direction becomes an entry; devices
// without it fail snd_ctl_pcm_info and are skipped. Card 1, device 0 yields plughw:1,0, which goes
// through plug conversion. A card whose control will not open adds nothing.
void AddCardDevices(int card, snd_pcm_stream_t stream, std::vector<AlsaPcmEntry>& entries) {
    const std::string control = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, control.c_str(), 0) < 0) return;
    snd_ctl_card_info_t* cardInfo;
    snd_pcm_info_t* pcmInfo;
    snd_ctl_card_info_alloca(&cardInfo);
    snd_pcm_info_alloca(&pcmInfo);
    // Falls back to the control name, such as hw:1, when the card info cannot be read.
    const std::string cardName = snd_ctl_card_info(ctl, cardInfo) >= 0 ? snd_ctl_card_info_get_name(cardInfo) : control;
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
        snd_pcm_info_set_device(pcmInfo, unsigned(device));
        snd_pcm_info_set_subdevice(pcmInfo, 0);
        snd_pcm_info_set_stream(pcmInfo, stream);
        if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;
        entries.push_back({cardName + ": " + snd_pcm_info_get_name(pcmInfo),
                           "plughw:" + std::to_string(card) + "," + std::to_string(device)});
    }
    snd_ctl_close(ctl);
}

// 8 bits maps to unsigned samples; anything else maps to signed 16-bit little-endian, which
// OpenAlsaPcm's check limits to 16.
snd_pcm_format_t AlsaFormat(uint16_t bits) { return bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE; }

}  // namespace

std::vector<AlsaPcmEntry> AlsaPcmDevices(snd_pcm_stream_t stream) {
    SilenceAlsaErrors();
    std::vector<AlsaPcmEntry> entries;
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) AddCardDevices(card, stream, entries);
    return entries;
}

MMRESULT AlsaPcmDeviceName(const std::vector<AlsaPcmEntry>& entries, int32_t deviceId, std::string& device) {
    // The default may play where no card is listed: a sound server or a
    // plugin stands behind it. Whether it opens is for the open to say.
    if (deviceId == WAVE_MAPPER) {
        device = "default";
        return MMSYSERR_NOERROR;
    }
    // Any other negative id, or one past the end of the list, is refused.
    if (deviceId < 0 || size_t(deviceId) >= entries.size()) return MMSYSERR_BADDEVICEID;
    device = entries[size_t(deviceId)].device;
    return MMSYSERR_NOERROR;
}

MMRESULT OpenAlsaPcm(const std::string& device, snd_pcm_stream_t stream, const WaveFormat& format,
                     snd_pcm_t*& pcm, bool& canPause) {
    SilenceAlsaErrors();
    const uint16_t bits = format.bitsPerSample;
    // Besides the depth, channels and rate, the whole format must equal what PcmWaveFormat builds
    // from them. A format whose other fields disagree is refused before any device is touched.
    if (format.formatTag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16) || format.channels == 0 ||
        format.samplesPerSec == 0 || !(format == PcmWaveFormat(format.samplesPerSec, format.channels, bits)))
        return WAVERR_BADFORMAT;
    pcm = nullptr;
    // SND_PCM_NONBLOCK keeps reads and writes on this PCM from blocking. EBUSY maps to a device
    // already in use, and every other failure maps to no driver.
    const int opened = snd_pcm_open(&pcm, device.c_str(), stream, SND_PCM_NONBLOCK);
    if (opened < 0) return opened == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
    if (!SetAlsaHwParams(pcm, AlsaFormat(bits), format.channels, format.samplesPerSec, canPause)) {
        // A PCM that refuses the format is closed here, so the caller never holds a PCM that was
        // left without parameters.
        snd_pcm_close(pcm);
        pcm = nullptr;
        return WAVERR_BADFORMAT;
    }
    return MMSYSERR_NOERROR;
}

// Drop discards any frames still pending before the close.
void AlsaPcmCloser::operator()(snd_pcm_t* pcm) const {
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

void AlsaPcmList::ListOnce() {
    if (listed_) return;
    entries_ = AlsaPcmDevices(stream_);
    listed_ = true;
}

// Enumerates every time and replaces the cache, so ids given out afterwards refer to this list.
uint32_t AlsaPcmList::Count() {
    std::lock_guard lock(mutex_);
    entries_ = AlsaPcmDevices(stream_);
    listed_ = true;
    return static_cast<uint32_t>(entries_.size());
}

MMRESULT AlsaPcmList::Caps(uint32_t deviceId, WaveCaps& caps) {
    std::lock_guard lock(mutex_);
    ListOnce();
    if (deviceId >= entries_.size()) return MMSYSERR_BADDEVICEID;
    SetWaveDeviceName(caps, entries_[deviceId].name.c_str());
    return MMSYSERR_NOERROR;
}

MMRESULT AlsaPcmList::DeviceName(int32_t deviceId, std::string& device) {
    std::lock_guard lock(mutex_);
    ListOnce();
    return AlsaPcmDeviceName(entries_, deviceId, device);
}

namespace {

// One open on a thread of its own, which its caller may stop waiting for:
// the thread then closes whatever it opened.
struct PendingOpen {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    MMRESULT result = MMSYSERR_ERROR;
    snd_pcm_t* pcm = nullptr;
    bool canPause = false;
};

}  // namespace

MMRESULT AlsaPcmList::Open(int32_t deviceId, const WaveFormat& format, AlsaPcmHandle& pcm, bool& canPause) {
    std::string name;
    // Any nonzero result is an error and is returned before a thread is started.
    if (const MMRESULT found = DeviceName(deviceId, name)) return found;
    // Opening a sound server's PCM asks the server, and one that hangs
    // never answers.
    std::shared_ptr<PendingOpen> pending;
    try {
        pending = std::make_shared<PendingOpen>();
        // The thread owns copies of the name, stream and format and shares `pending` with the
        // caller, so either side may finish first.
        std::thread([pending, name, stream = stream_, format] {
            snd_pcm_t* opened = nullptr;
            bool pauses = false;
            const MMRESULT result = OpenAlsaPcm(name, stream, format, opened, pauses);
            std::unique_lock lock(pending->mutex);
            // Checked under the same lock the caller holds while giving up, so exactly one side
            // ends up owning the opened PCM.
            if (pending->abandoned) {
                lock.unlock();
                if (opened) AlsaPcmCloser()(opened);
                return;
            }
            pending->result = result;
            pending->pcm = opened;
            pending->canPause = pauses;
            pending->done = true;
            pending->answered.notify_all();
        }).detach();
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    } catch (const std::system_error&) {
        return MMSYSERR_NOMEM;
    }
    std::unique_lock lock(pending->mutex);
    // On timeout, the flag is set under the lock. The thread, whenever it returns, then closes its
    // PCM instead of handing it over.
    if (!pending->answered.wait_for(lock, kOpenLimit, [&] { return pending->done; })) {
        pending->abandoned = true;
        return MMSYSERR_NOTENABLED;
    }
    if (pending->result != MMSYSERR_NOERROR) return pending->result;
    // Only on success does the opened PCM pass into `pcm`.
    pcm.reset(pending->pcm);
    canPause = pending->canPause;
    return MMSYSERR_NOERROR;
}
