# Wave output and input devices that play and record in memory.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/virtual_wave_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_wave_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_wave_in.cpp)
