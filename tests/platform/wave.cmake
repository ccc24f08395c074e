kuvo_test(wave_events_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_events_test.cpp
  LIBS kuvo_platform_wave
  LABELS threads)
