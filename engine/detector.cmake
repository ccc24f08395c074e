# The real-time resonator note detector and its harmonic filter.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/harmonic_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_correlation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_step.cpp
)
