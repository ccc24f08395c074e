kuvo_test(wave_events_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_events_test.cpp
  LIBS kuvo_platform_wave
  LABELS threads)
# The ALSA devices on a sound server of the test's own that keeps time.
kuvo_test(alsa_wave_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alsa_wave_test.cpp
  LIBS kuvo_platform_wave
  LABELS threads sound_servers)
