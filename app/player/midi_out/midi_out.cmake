# The player owns the MIDI sequencer and plays one window at a time.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../kuvo_midi_out.cpp)
