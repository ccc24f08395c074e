// A program that talks to servers ignores SIGPIPE: a sound server that dies
// leaves its clients writing to a socket nobody reads, and the client
// library that writes there (JACK's does) would otherwise end the whole
// program by the signal, unsaved work and all. With the signal ignored, the
// write fails with EPIPE, which the library and the device above it report
// as any other failure of the device.
//
// The disposition is the process's: the program's start-up sets it once,
// on its main thread, before it opens any device. The console program
// talks to no device and keeps the default, as tools in a pipe do.
#pragma once

// SIGPIPE is ignored from now on, in every thread.
void IgnoreBrokenPipes();
