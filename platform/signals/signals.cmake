# The program's answer to the signals of its process: SIGPIPE ignored.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/broken_pipes.cpp)
