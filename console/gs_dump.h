// The ".dat" text dump of GS pitch data: a header line of band numbers, then
// one line per frame with its time in seconds and its 84 levels, in columns
// of 9 and 5 characters. The file appears only once written whole.
#pragma once

class hfguess;

// Walks the frames with the frame array's cursor. Throws "Can't write to
// .DAT file" when the file cannot be created or not every byte reached it.
void write_dat(hfguess& gs, const char* name);
