# MIDI generation: the MIDI document and its file image, the event lists of
# the note-to-MIDI stage.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/hmid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hmidev.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes_midi.cpp)
