# The document windows: the program's shared flags and document kinds, the common base, the GS window, the MIDI window and the wave window (with its row of read-outs).
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/shell_flags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen_mdi_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_out_row.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_child.cpp)
