/*
 * Silences alsa-lib's error messages with a do-nothing handler, installed once per process even
 * when several threads call.
 */
#include "platform/alsa/alsa_errors.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
}
