# Standard MIDI file reader and the MIDI sequencer.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/midi_file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_midi.cpp)
