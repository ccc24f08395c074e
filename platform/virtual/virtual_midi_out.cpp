/*
 * The system and every device it opened share one Shared block through shared_ptr, so a device
 * that outlives the system still finds the lock, the log and the fault settings. Every call takes
 * the shared mutex before it reads or changes that state. Faults set on the system reach devices
 * at their next call: FailCloses and SetStillPlaying count down, and a loss is detected by
 * comparing the loss counter with the value a device took at open.
 */
#include "platform/virtual/virtual_midi_out.h"

#include <mutex>

struct VirtualMidiOutSystem::Shared {
    Shared(IMultimediaClock& clock, VirtualLog log) : clock(clock), log(log) {}

    // Stamps each record with the clock's Now at the call; with VirtualLog::None nothing is
    // stored.
    void Record(MidiRecord::Kind kind, int32_t device, std::vector<uint8_t> bytes = {}) {
        if (log == VirtualLog::Kept) records.push_back({kind, device, clock.Now(), std::move(bytes)});
    }

    IMultimediaClock& clock;
    const VirtualLog log;
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<MidiRecord> records;
    MMRESULT openResult = MMSYSERR_NOERROR;
    // Closes still to refuse; each refused Close uses up one.
    int failingCloses = 0;
    MMRESULT closeResult = MMSYSERR_NOERROR;
    // Copied into a device at each LongMsg: that many UnprepareHeader calls then answer still
    // playing.
    int stillPlaying = 0;
    uint32_t latencyMs = 0;
    int openDevices = 0;
    // Devices opened before the last loss are lost.
    uint32_t losses = 0;
    std::string lossText;
};

namespace {

class VirtualMidiOutDevice final : public IMidiOutDevice {
public:
    // Open holds the shared lock while it makes the device, so the loss count read here is
    // current.
    VirtualMidiOutDevice(std::shared_ptr<VirtualMidiOutSystem::Shared> shared, int32_t device)
        : shared_(std::move(shared)), device_(device), lossesAtOpen_(shared_->losses) {}

    // A device destroyed while still open is taken off the open count.
    ~VirtualMidiOutDevice() override {
        if (open_) {
            std::lock_guard lock(shared_->mutex);
            --shared_->openDevices;
        }
    }

    MMRESULT ShortMsg(uint32_t message) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (Lost()) return MMSYSERR_NODRIVER;
        // The status is the low byte and the two data bytes follow it; the three bytes are cut to
        // the length MidiShortMessageSize gives for that status.
        const uint8_t status = uint8_t(message);
        std::vector<uint8_t> bytes{status, uint8_t(message >> 8), uint8_t(message >> 16)};
        bytes.resize(MidiShortMessageSize(status));
        shared_->Record(MidiRecord::Short, device_, std::move(bytes));
        return MMSYSERR_NOERROR;
    }

    MMRESULT PrepareHeader(MidiHeader& header) override { return PrepareMidiHeader(header); }

    MMRESULT LongMsg(MidiHeader& header) override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        if (Lost()) return MMSYSERR_NODRIVER;
        // A nonzero result from CheckMidiHeader is returned as it is, with nothing logged or
        // queued.
        if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
        shared_->Record(MidiRecord::Long, device_, std::vector<uint8_t>(header.data, header.data + header.length));
        header.flags |= MHDR_INQUEUE;
        // Each long message restarts the countdown, so the count applies per message.
        stillPlaying_ = shared_->stillPlaying;
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(MidiHeader& header) override {
        if (stillPlaying_ > 0) {
            --stillPlaying_;
            return MIDIERR_STILLPLAYING;
        }
        // Clears in-queue and sets done before the header is unprepared.
        header.flags = (header.flags & ~MHDR_INQUEUE) | MHDR_DONE;
        return UnprepareMidiHeader(header);
    }

    MMRESULT Reset() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        shared_->Record(MidiRecord::Reset, device_);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        std::lock_guard lock(shared_->mutex);
        if (!open_) return MMSYSERR_INVALHANDLE;
        // A refused close keeps open_ and the open count, so the device still works and can be
        // closed again.
        if (shared_->failingCloses > 0) {
            --shared_->failingCloses;
            return shared_->closeResult;
        }
        open_ = false;
        --shared_->openDevices;
        shared_->Record(MidiRecord::Close, device_);
        return MMSYSERR_NOERROR;
    }

    std::string FailureText() const override {
        std::lock_guard lock(shared_->mutex);
        return Lost() ? shared_->lossText : std::string();
    }

    uint32_t LatencyMs() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->latencyMs;
    }

private:
    // Lost once LoseOpenDevices has run after this device opened; no call lowers the counter, so a
    // lost device stays lost.
    bool Lost() const { return shared_->losses != lossesAtOpen_; }

    std::shared_ptr<VirtualMidiOutSystem::Shared> shared_;
    const int32_t device_;
    const uint32_t lossesAtOpen_;
    bool open_ = true;
    int stillPlaying_ = 0;
};

}  // namespace

VirtualMidiOutSystem::VirtualMidiOutSystem(IMultimediaClock& clock, std::vector<std::string> names, VirtualLog log)
    : shared_(std::make_shared<Shared>(clock, log)) {
    shared_->names = std::move(names);
}

uint32_t VirtualMidiOutSystem::GetNumDevs() {
    std::lock_guard lock(shared_->mutex);
    return uint32_t(shared_->names.size());
}

MMRESULT VirtualMidiOutSystem::GetDevCaps(uint32_t deviceId, MidiOutCaps& caps) {
    std::lock_guard lock(shared_->mutex);
    if (deviceId >= shared_->names.size()) return MMSYSERR_BADDEVICEID;
    SetMidiDeviceName(caps, shared_->names[deviceId].c_str());
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiOutSystem::Open(int32_t deviceId, std::unique_ptr<IMidiOutDevice>& device) {
    std::lock_guard lock(shared_->mutex);
    // The mapper resolves to device 0, so with no names it fails the range check like any other
    // id.
    const int32_t resolved = deviceId == MIDI_MAPPER ? 0 : deviceId;
    if (resolved < 0 || size_t(resolved) >= shared_->names.size()) return MMSYSERR_BADDEVICEID;
    // The forced failure is checked after the id, so a bad id still answers MMSYSERR_BADDEVICEID.
    if (shared_->openResult != MMSYSERR_NOERROR) return shared_->openResult;
    device = std::make_unique<VirtualMidiOutDevice>(shared_, resolved);
    ++shared_->openDevices;
    shared_->Record(MidiRecord::Open, resolved);
    return MMSYSERR_NOERROR;
}

void VirtualMidiOutSystem::SetDevices(std::vector<std::string> names) {
    std::lock_guard lock(shared_->mutex);
    // Devices already open keep their old numbers, since they never look the list up again.
    shared_->names = std::move(names);
}

void VirtualMidiOutSystem::FailOpens(MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->openResult = code;
}

void VirtualMidiOutSystem::FailCloses(int count, MMRESULT code) {
    std::lock_guard lock(shared_->mutex);
    shared_->failingCloses = count;
    shared_->closeResult = code;
}

void VirtualMidiOutSystem::LoseOpenDevices(const std::string& why) {
    std::lock_guard lock(shared_->mutex);
    ++shared_->losses;
    // Only the latest reason is kept; every lost device reports it, even one lost at an earlier
    // loss.
    shared_->lossText = why;
}

void VirtualMidiOutSystem::SetStillPlaying(int count) {
    std::lock_guard lock(shared_->mutex);
    shared_->stillPlaying = count;
}

void VirtualMidiOutSystem::SetLatency(uint32_t ms) {
    std::lock_guard lock(shared_->mutex);
    shared_->latencyMs = ms;
}

std::vector<MidiRecord> VirtualMidiOutSystem::Records() {
    std::lock_guard lock(shared_->mutex);
    // Returns a copy taken under the lock, so the caller can read it while devices keep logging.
    return shared_->records;
}

void VirtualMidiOutSystem::ClearRecords() {
    std::lock_guard lock(shared_->mutex);
    shared_->records.clear();
}

int VirtualMidiOutSystem::OpenDevices() {
    std::lock_guard lock(shared_->mutex);
    return shared_->openDevices;
}
