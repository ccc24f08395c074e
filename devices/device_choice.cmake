# The device list and the last failure, kept alike by the players and the
# recorder.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/device_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_error.cpp)
