kuvo_test(wave_devices_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_devices_test.cpp
  LIBS kuvo_platform_wave kuvo_platform_doubles
  LABELS threads)
