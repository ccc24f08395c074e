# The shared MIDI player, free of Qt so that its tests with the sequencer's
# timer thread run under ThreadSanitizer; the document windows play through
# it and the shell makes it.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../kuvo_midi_out.cpp)
