# MIDI output devices that record what they are sent, and a whole virtual
# set of MIDI services.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/virtual_midi_out.cpp)
