# Files with 64-bit sizes: the POSIX backend and the in-memory stand-in.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/posix_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_file.cpp)
