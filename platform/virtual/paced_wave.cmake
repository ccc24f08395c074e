# The wave input that captures a test tone in real time, and the wave output
# that plays in real time.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/paced_wave_in.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paced_wave_out.cpp)
