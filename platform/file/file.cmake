# Files with 64-bit sizes: the POSIX backend.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/posix_file.cpp)
