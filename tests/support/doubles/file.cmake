# An in-memory file whose reads and writes can be made to fall short.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/memory_file.cpp)
