# The wave input that captures a test tone in real time, under a recorder.
kuvo_test(paced_wave_in_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/paced_wave_in_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual
  LABELS threads)

# The wave output that plays in real time, under a player.
kuvo_test(paced_wave_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/paced_wave_out_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual
  LABELS threads)
