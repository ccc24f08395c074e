/*
 * Runs Python's mido module on a MIDI file and returns its printed dump or its error text. A
 * usable interpreter is probed once per process. The script is written next to the MIDI file, run
 * with stderr merged into the output, and deleted before the result is filled in.
 */
#include "support/mido_reader.h"

#include "support/command_output.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsig {

namespace {

// Sums delta times so each printed tick is absolute within its track; channels print as 1 to 16,
// and other message kinds print only tick and type.
const char* const dump_script = R"(import sys, mido
f = mido.MidiFile(sys.argv[1])
print("type", f.type, "ticks", f.ticks_per_beat, "tracks", len(f.tracks))
for i, track in enumerate(f.tracks):
    print("track", i)
    now = 0
    for m in track:
        now += m.time
        if m.type in ("text", "copyright"):
            print(now, m.type, m.text)
        elif m.type == "time_signature":
            print(now, "time_signature", m.numerator, m.denominator,
                  m.clocks_per_click, m.notated_32nd_notes_per_beat)
        elif m.type == "key_signature":
            print(now, "key_signature", m.key)
        elif m.type == "set_tempo":
            print(now, "set_tempo", m.tempo)
        elif m.type in ("note_on", "note_off"):
            print(now, m.type, m.channel + 1, m.note, m.velocity)
        elif m.type == "program_change":
            print(now, "program_change", m.channel + 1, m.program)
        else:
            print(now, m.type)
)";

// Debian's interpreter first: the one on PATH may be a private build
// without the Debian modules.
std::string find_python()
{
    // A candidate counts only when it can import mido, that is, when the probe exits with 0.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(candidate) + " -c 'import mido' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return candidate;
    }
    // An empty name means no usable interpreter; mido_read then reports available as false.
    return {};
}

}  // namespace

MidoResult mido_read(const std::string& midi_path)
{
    MidoResult result;
    // Static, so the probe commands run once however many files are read.
    static const std::string python = find_python();
    if (python.empty())
        return result;
    result.available = true;

    // The script is written beside the MIDI file, so that folder must be writable.
    const std::string script = midi_path + ".mido.py";
    {
        // The block closes the stream, flushing the script before Python reads it.
        std::ofstream out(script);
        out << dump_script;
    }
    // stderr is merged so that mido's complaint about a bad file ends up in output.
    const std::string command = python + " '" + script + "' '" + midi_path + "' 2>&1";
    const CommandOutput run = output_of_command(command);
    std::remove(script.c_str());
    // When the command could not be started, the output names the interpreter instead.
    result.output = run.ran ? run.text : "cannot run " + python;
    result.ok = run.succeeded;
    return result;
}

}  // namespace testsig
