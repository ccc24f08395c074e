# MIDI output devices that record what they are sent.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/virtual_midi_out.cpp)
