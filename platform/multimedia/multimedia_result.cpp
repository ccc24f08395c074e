/*
 * Turns result codes into English texts. MultimediaResultText looks a code up, and
 * GetMultimediaErrorText copies that text, or a fallback for an unknown code, into a caller's
 * buffer, cutting it to fit.
 */
#include "platform/multimedia/multimedia_result.h"

#include <algorithm>
#include <cstring>

// Every code the header defines has a text here; TIMERR_NOERROR shares 0 with MMSYSERR_NOERROR and
// so shares its text. A value with no case, such as 13 or 36, gives null.
const char* MultimediaResultText(MMRESULT code) {
    switch (code) {
    case MMSYSERR_NOERROR: return "The command completed successfully.";
    case MMSYSERR_ERROR: return "An unspecified error occurred.";
    case MMSYSERR_BADDEVICEID: return "The device number is out of range: no such device is installed.";
    case MMSYSERR_NOTENABLED: return "The driver is not enabled.";
    case MMSYSERR_ALLOCATED: return "The device is already in use by another program.";
    case MMSYSERR_INVALHANDLE: return "The device handle is not valid.";
    case MMSYSERR_NODRIVER: return "No device driver is present: the system has no such device.";
    case MMSYSERR_NOMEM: return "There is not enough memory for the request.";
    case MMSYSERR_NOTSUPPORTED: return "The device does not support this request.";
    case MMSYSERR_BADERRNUM: return "The error number is out of range.";
    case MMSYSERR_INVALFLAG: return "An invalid flag was passed.";
    case MMSYSERR_INVALPARAM: return "An invalid parameter was passed.";
    case MMSYSERR_HANDLEBUSY: return "The handle is in use by another thread.";
    case WAVERR_BADFORMAT: return "The device does not support this wave format.";
    case WAVERR_STILLPLAYING: return "The buffer is still queued on the wave device.";
    case WAVERR_UNPREPARED: return "The wave buffer was not prepared.";
    case WAVERR_SYNC: return "The wave device is synchronous and cannot be opened this way.";
    case MIDIERR_UNPREPARED: return "The MIDI buffer was not prepared.";
    case MIDIERR_STILLPLAYING: return "The MIDI buffer is still being sent.";
    case MIDIERR_NOMAP: return "No MIDI device is set up for the MIDI Mapper.";
    case MIDIERR_NOTREADY: return "The MIDI device is busy.";
    case MIDIERR_NODEVICE: return "The MIDI device of the current setup is not connected.";
    case MIDIERR_INVALIDSETUP: return "The MIDI setup is damaged.";
    case MIDIERR_BADOPENMODE: return "The MIDI device cannot be used in this mode.";
    case MIDIERR_DONT_CONTINUE: return "The MIDI driver asked to stop.";
    case TIMERR_NOCANDO: return "The timer service cannot do this request.";
    default: return nullptr;
    }
}

MMRESULT GetMultimediaErrorText(MMRESULT code, char* text, size_t size) {
    // Checked first, so nothing is written to a null or empty buffer.
    if (text == nullptr || size == 0) return MMSYSERR_INVALPARAM;
    const char* known = MultimediaResultText(code);
    const char* source = known ? known : "The error number is not known to the multimedia services.";
    // Cut to leave room for the terminating zero: a buffer of 10 gets the first 9 characters.
    const size_t length = std::min(std::strlen(source), size - 1);
    std::memcpy(text, source, length);
    text[length] = '\0';
    // The fallback text is written for an unknown code even though the result reports the error.
    return known ? MMSYSERR_NOERROR : MMSYSERR_BADERRNUM;
}
