# The shared MIDI player, free of Qt so that its tests with the sequencer's
# timer thread run under ThreadSanitizer; the shell makes it, and the
# document windows play through its interface midi_player.h beside this file.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../kuvo_midi_out.cpp)
