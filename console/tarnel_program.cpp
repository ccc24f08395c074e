/*
 * Runs one console conversion. It installs the engine's tables and console hooks, loads settings,
 * and turns the arguments into slot names. It then feeds the slots through the converter stage by
 * stage, writing each stage's file as it goes. A lone file argument converts audio straight to
 * MIDI; a command letter, with an optional second letter m, picks a longer pipeline such as audio
 * to GS to note map to MIDI. A failure thrown as a text is printed as ERROR and ends the run with
 * exit code 2. On success, usage and text failures, the elapsed time is printed and the settings
 * are saved.
 */
#include "console/tarnel_program.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "console/console_output.h"
#include "console/console_settings.h"
#include "console/gs_dump.h"
#include "console/hini.h"
#include "console/tarnel_names.h"
#include "engine/algorithm_data.h"
#include "engine/hooks.h"
#include "engine/hprocess.h"
#include "engine/hslot.h"
#include "engine/process_init_tables.h"
#include "platform/process_clock/process_clock.h"
#include "platform/user_alert/user_alert.h"

namespace {

// Everything one run works on; the converter's work slots and every
// slot's document are freed when the run's state goes.
struct tarnel_state {
    AlgorithmData settings;
    hini ini;
    hprocess converter;
    hslot input;
    hslot output;
    // The document made from the input on the way to the output, and the
    // note map made from that one (command A).
    hslot intermediate;
    hslot intermediate_notes;

    // Every stage converts with the same settings loaded at the start, so the settings cannot
    // differ between stages of one run.
    void convert(hslot& source, hslot& target) { converter.convert(source, target, settings); }
};

// Each pipeline names its slots and tags their document types here before converting into them.
void name_slot(hslot& slot, const std::string& name, hdoctype type) {
    slot.set_name(name.c_str());
    slot.type = type;
}

void write_gs_dump(hslot& slot, const std::string& name) {
    // Only a slot whose GS document exists can be dumped; otherwise the thrown text ends the run
    // as an ERROR.
    hfguess* gs = slot.gs();
    if (!gs) throw "Nothing to write";
    write_dat(*gs, name.c_str());
}

// A file argument alone: the MIDI file goes into the current directory.
void run_file(tarnel_state& state, const char* argument) {
    // A too-long argument throws before any slot is named.
    check_name_length(argument);
    const std::string base = make_base_name(argument);
    name_slot(state.input, input_name(argument, ".wav"), hdoc_audio);
    // The input keeps its folder while the output drops it: music/song.wav is read from music/ and
    // song.mid is written to the current directory.
    name_slot(state.output, bare_name(base) + ".mid", hdoc_midi);
    state.convert(state.input, state.output);
    state.output.write_file();
}

// A command and a file: the outputs go beside the input. Every name is set
// before the first stage runs, so a name too long stops the run at once.
void run_command(tarnel_state& state, const char* command, const char* argument) {
    check_name_length(argument);
    const std::string base = make_base_name(argument);
    const std::string dat = base + ".dat";
    // The case of the command letter does not matter: a and A pick the same pipeline.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(command[0])));
    // A second letter m or M picks the variant; the first test keeps an empty command from being
    // read past its terminator.
    const bool variant = command[0] != '\0' && (command[1] == 'm' || command[1] == 'M');

    switch (letter) {
        case 'A':
            name_slot(state.input, input_name(argument, ".wav"), hdoc_audio);
            name_slot(state.intermediate, base + ".gs", hdoc_gs);
            name_slot(state.intermediate_notes, base + ".nt", hdoc_nmap);
            name_slot(state.output, base + ".mid", hdoc_midi);
            // The dump name never goes through a slot, so it is checked on its own before the
            // first stage.
            check_name_length(dat);
            // Each stage's output is written before it becomes the next stage's input, so a later
            // failure still leaves the earlier stages written.
            state.convert(state.input, state.intermediate);
            state.intermediate.write_file();
            write_gs_dump(state.intermediate, dat);
            state.convert(state.intermediate, state.intermediate_notes);
            state.intermediate_notes.write_file();
            state.convert(state.intermediate_notes, state.output);
            state.output.write_file();
            break;
        case 'C':
            if (variant) {
                name_slot(state.input, input_name(argument, ".gs"), hdoc_gs);
                name_slot(state.output, base + ".nt", hdoc_nmap);
                state.convert(state.input, state.output);
                state.output.write_file();
            } else {
                name_slot(state.input, input_name(argument, ".gs"), hdoc_gs);
                check_name_length(dat);
                // Nothing converts into the input here, so its document is read from the file
                // before the dump.
                state.input.read_file();
                write_gs_dump(state.input, dat);
            }
            break;
        case 'D':
            name_slot(state.input, input_name(argument, ".wav"), hdoc_audio);
            name_slot(state.intermediate, base + ".gs", hdoc_gs);
            name_slot(state.output, base + ".mid", hdoc_midi);
            check_name_length(dat);
            state.convert(state.input, state.intermediate);
            // In this pipeline the GS document is only dumped, not written as a .gs file.
            write_gs_dump(state.intermediate, dat);
            state.convert(state.intermediate, state.output);
            state.output.write_file();
            break;
        case 'R':
            // With the variant the input is a note map instead of a GS document; either one goes
            // straight to MIDI.
            if (variant)
                name_slot(state.input, input_name(argument, ".nt"), hdoc_nmap);
            else
                name_slot(state.input, input_name(argument, ".gs"), hdoc_gs);
            name_slot(state.output, base + ".mid", hdoc_midi);
            state.convert(state.input, state.output);
            state.output.write_file();
            break;
        case 'W':
            name_slot(state.input, input_name(argument, ".wav"), hdoc_audio);
            // With the variant the audio goes to a note map rather than a GS document, and that
            // file is written too.
            if (variant)
                name_slot(state.intermediate, base + ".nt", hdoc_nmap);
            else
                name_slot(state.intermediate, base + ".gs", hdoc_gs);
            name_slot(state.output, base + ".mid", hdoc_midi);
            state.convert(state.input, state.intermediate);
            state.intermediate.write_file();
            state.convert(state.intermediate, state.output);
            state.output.write_file();
            break;
        default:
            // An unknown command does nothing and is no failure.
            break;
    }
}

int finish_run(tarnel_state& state, int code) {
    // Milliseconds are cut to whole seconds: 2999 ms prints 2.
    std::printf("Time spent ... %ld seconds !!\n", static_cast<long>(process_milliseconds() / 1000));
    state.ini.save();  // a settings file that cannot be written is not reported
    std::fflush(stdout);
    return code;
}

}  // namespace

void print_banner() { std::printf("\n Kestrelvandomires System  KUVO v%d.%d  %s\n", 2, 7, "Build 0501"); }

void print_usage() {
    std::printf("Usage : tarnel [command] <filename> \n\n");
    std::printf("Command [optional] :\n\n");
    std::printf("  R  - read GS file instead of WAV\n");
    std::printf("  W  - write GS file after calculations\n\n");
    std::printf("\n");
}

int tarnel_main(int argc, const char* const* argv) {
    // Tables and hooks come first, so anything the engine reports while settings load already goes
    // through the console printers.
    process_init_tables();
    SetUserAlertHook(print_alert);
    process_status_hook = print_status;
    process_info_hook = print_info;
    print_banner();
    // Declared outside the try block so finish_run can still save its ini after a caught failure.
    tarnel_state state;
    int code = tarnel_exit_done;
    try {
        load_settings(state.ini, state.settings);
        // With exactly one argument it is the file; with two or more the first is the command and
        // the second the file.
        if (argc < 2) {
            print_usage();
            code = tarnel_exit_usage;
        } else if (argc == 2) {
            run_file(state, argv[1]);
        } else {
            run_command(state, argv[1], argv[2]);
        }
    } catch (const char* text) {
        std::printf("ERROR: %s\n", text);
        code = tarnel_exit_error;
    } catch (...) {
        std::printf("Unknown Error\n");
        std::fflush(stdout);
        return tarnel_exit_unexpected;
    }
    // Reached after success, usage and text failures alike, so all three report the time and save
    // settings.
    return finish_run(state, code);
}
