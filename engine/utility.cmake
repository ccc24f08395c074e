# The engine's utility types: byte buffers and record arrays, strings and
# their serial form, files and temporary files, the host hooks.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/hmb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp)
