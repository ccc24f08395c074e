# CD tracks: the track file, the library's use, the track's stream and the
# CD track kind of the wave reader.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/cd_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_cda.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_cda.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_format_cda.cpp)
