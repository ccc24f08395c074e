/*
 * Binds thirteen "tarnel.ini" keys to recognition parameters, reads the equalizer file and prints
 * the settings in use. load_settings runs the steps in order: it loads the ini, reads each
 * binding's value, lets the parameter check it and writes the value in use back, checks the
 * rewrite against hini's bounds, and only then prints the range warnings before the equalizer and
 * print steps. The hini passed in keeps the records for a later save.
 */
#include "console/console_settings.h"

#include <cstdio>
#include <iterator>

#include "console/console_output.h"
#include "console/decimal_text.h"
#include "console/hini.h"
#include "engine/document_file.h"
#include "engine/hooks.h"

const ini_binding ini_bindings[13] = {
    {"Pitch Determination Method", apPitchMethod},
    {"Pitch Time Tick", apTimeTick},
    {"FFT Bass Shift", apFftBassShift},
    {"Sensors Bass Shift", apSensorsBassShift},
    {"Adv. Sensors Bass Shift", apAdvSensorsBassShift},
    {"Adv. Sensors Auto Tune", apAdvSensorsAutoTune},
    {"Adv. Sensors Harm. Filter", apAdvSensorsHarmFilter},
    {"Adv. Sensors Monophonic", apAdvSensorsMonophonic},
    {"Note Determination Method", apNoteMethod},
    {"Min Note Duration", apMinNoteDuration},
    {"Music Patch", apMusicPatch},
    {"Local Polyphony", apLocalPolyphony},
    {"Peak Polyphony", apPeakPolyphony},
};

// Every key set may add a record, which the bound of a rewrite leaves room for.
static_assert(std::size(ini_bindings) <= hini::key_room);

void load_settings(hini& ini, AlgorithmData& data) {
    ini.set_name(settings_file_name);
    const int32_t loaded = ini.load();
    // The run stops rather than go on with settings the user did not give.
    if (ini.refusal()) throw ini.refusal();
    if (loaded != 0) process_info("WARNING: Tarnel.ini not found.\n");

    // The warnings wait until the file with its keys set is known to fit,
    // so that a refused file gives the refusal alone.
    const char* warnings[std::size(ini_bindings)] = {};
    for (size_t i = 0; i < std::size(ini_bindings); ++i) {
        const ini_binding& binding = ini_bindings[i];
        AlgorithmParam& param = data.params[binding.param];
        int32_t value = param.value;
        // get_int leaves value as it is when the key is missing, so the parameter's current value
        // stands; a key without digits reads as 0.
        ini.get_int(binding.key, value);
        try {
            // set throws a C string for a value it rejects, and the message is held until the
            // rewrite check has passed.
            param.set(value);
        } catch (const char* message) {
            warnings[i] = message;
        }
        // param.value is written back rather than value, so a rejected number in the file is
        // replaced by the one in use.
        ini.set_int(binding.key, param.value);
    }
    // Nor is a file rewritten into one that the next run would refuse.
    if (ini.check_rewrite() != 0) throw ini.refusal();
    for (const char* warning : warnings) {
        if (warning) print_warning(warning);
    }

    load_freqcorr(data);
    print_settings(data);
    process_info("\n");
}

void load_freqcorr(AlgorithmData& data) {
    int32_t gains[eq_band_count];
    // Each band that the file does not name gets eq_max, and so does every band when the file
    // cannot be opened, because set_eq still runs.
    for (int32_t& gain : gains) gain = eq_max;

    if (unique_file file{open_regular_file(freqcorr_file_name)}) {
        for (int pair = 0; pair < eq_band_count; ++pair) {
            int32_t band = 0;
            int32_t gain = 0;
            // The loop stops at the end of the file or at the first token that is not a number; a
            // band read without a gain breaks out before anything is applied.
            if (!read_decimal(file.get(), band) || !read_decimal(file.get(), gain)) break;
            // A band such as 0 or 85 is read and skipped, but it still counts as one of the 84
            // pairs.
            if (band >= 1 && band <= eq_band_count) gains[band - 1] = gain;
        }
    }

    try {
        data.set_eq(gains);
    } catch (const char*) {
        // A gain out of range discards the file: the coefficients stay.
    }
}

namespace {

void info_line(const char* format, int32_t value) {
    char line[64];
    // The line is cut to 64 bytes, and value is cast to int to match %d.
    std::snprintf(line, sizeof line, format, static_cast<int>(value));
    process_info(line);
}

const char* pitch_method_name(int32_t method) {
    switch (method) {
        case pmFFT: return "FFT\n";
        case pmSensors: return "Sensors\n";
        case pmAdvancedSensors: return "Advanced Sensors\n";
        case pmOscillators: return "Oscillators\n";
        default: return "Unknown\n";
    }
}

}  // namespace

void print_settings(const AlgorithmData& data) {
    const int32_t pitch_method = data.get(apPitchMethod);
    const int32_t note_method = data.get(apNoteMethod);

    process_info("Pitch detection : ");
    process_info(pitch_method_name(pitch_method));
    process_info("Note determination method : ");
    // A note method other than these two prints nothing after the label, and no polyphony line is
    // printed below.
    if (note_method == nmLocal) process_info("OLD one\n");
    if (note_method == nmPeak) process_info("PEAK\n");
    info_line("Time Tick is %d ms\n", data.get(apTimeTick));
    info_line("Minimal Note Duration is %d ms\n", data.get(apMinNoteDuration));
    info_line("MIDI Patch used is %d\n", data.get(apMusicPatch));
    if (note_method == nmLocal) info_line("Polyphony is %d\n", data.get(apLocalPolyphony));
    if (note_method == nmPeak) info_line("Polyphony is %d\n", data.get(apPeakPolyphony));
    switch (pitch_method) {
        case pmFFT: info_line("Bass Shift is %d \n", data.get(apFftBassShift)); break;
        case pmSensors: info_line("Bass Shift is %d \n", data.get(apSensorsBassShift)); break;
        case pmAdvancedSensors: info_line("Bass Shift is %d \n", data.get(apAdvSensorsBassShift)); break;
        // Any other pitch method prints no bass shift line.
        default: process_info(""); break;
    }
}
