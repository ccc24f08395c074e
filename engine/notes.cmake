# Note determination: level preparation of the note map, the Local and Peak
# note methods.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/notes_levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes_determine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes_local.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes_peak.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes_silence.cpp)
