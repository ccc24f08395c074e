# Pitch analysis: the frame, the run it works in, the FFT and Sensors methods
# and their kernels.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/pitch_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_fft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_sensors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_fft_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_fft_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_sensors_bank.cpp
)
