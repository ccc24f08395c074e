# The document windows: the common base, the GS window and the MIDI window.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/gen_mdi_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_child.cpp)
