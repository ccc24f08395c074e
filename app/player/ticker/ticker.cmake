# The 50 ms ticker of the playing windows.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../kuvo_play.cpp)
