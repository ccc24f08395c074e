# Whether a source is opened through a temporary WAV file, and the copy.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/file_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expand_to_temp_file.cpp)
list(APPEND libraries kuvo_store)
list(APPEND private_libraries kuvo_wave_expansion)
