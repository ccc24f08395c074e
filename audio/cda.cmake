# CD tracks: the track file, the library's use and the track's stream.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/cd_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_cda.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_cda.cpp)
