# The process clock behind the console program's time line.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/process_clock.cpp)
