# The engine's documents: the audio source, GS pitch data, the note map and
# the file plumbing of their formats.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/document_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hwav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hfguess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hfnmap.cpp)
# Audio files as sample sources: hwav::open(name) lives here.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/wave_file_source.cpp)
