# Files with 64-bit sizes: the POSIX backend, and small files read whole
# within a bound.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/posix_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_file.cpp)
