// The console recognizer's run: one command letter and one file name in,
// the pipeline stages the command selects, the files it writes, the report
// on standard output, and the exit code out. Single-threaded.
#pragma once

// Exit codes of a run.
enum tarnel_exit : int {
    tarnel_exit_done = 0,        // success, also after an unknown command
    tarnel_exit_unexpected = 1,  // an exception that is not one of the system's texts
    tarnel_exit_error = 2,       // a run that printed "ERROR: ..."
    tarnel_exit_usage = 3,       // no file argument
};

void print_banner();
void print_usage();

// The whole run on argv[1] (command or file) and argv[2] (file); further
// arguments are ignored. Sets up the engine's tables and installs the
// console printers as the engine's text hooks first.
int tarnel_main(int argc, const char* const* argv);
