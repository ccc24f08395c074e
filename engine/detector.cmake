# The real-time resonator note detector, its harmonic filter and the
# Advanced Sensors pitch method built on it.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/harmonic_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pitch_adv_sensors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_correlation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_step.cpp
)
