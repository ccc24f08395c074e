kuvo_test(wave_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_player_test.cpp
  LIBS kuvo_devices
  LABELS threads)
