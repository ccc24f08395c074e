# The resonator note detector: its design and settings, the per-sample step
# against a band-by-band reference, and the harmonic filter.
kuvo_test(harmonic_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/harmonic_filter_test.cpp
  LIBS kuvo_engine)
kuvo_test(rt_ts107_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rt_ts107_step_test.cpp
  LIBS kuvo_engine)
kuvo_test(pitch_adv_sensors_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pitch_adv_sensors_test.cpp
  LIBS kuvo_engine)
