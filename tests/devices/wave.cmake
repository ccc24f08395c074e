kuvo_test(wave_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_player_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
kuvo_test(wave_recorder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_recorder_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
kuvo_test(wave_meter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_meter_test.cpp
  LIBS kuvo_devices)
kuvo_test(wave_file_recorder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_file_recorder_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
kuvo_test(wave_alsa_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_alsa_test.cpp
  LIBS kuvo_devices
  LABELS threads sound_servers)
# The player and the recorder through ALSA's default on a sound server of
# the test's own that keeps time.
kuvo_test(wave_timed_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_timed_test.cpp
  LIBS kuvo_devices
  LABELS threads sound_servers)
# The wave player and recorder on each kind of sound server, as a user
# hears them.
kuvo_test(wave_servers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_servers_test.cpp
  LIBS kuvo_devices
  LABELS threads sound_servers)
# The player and the recorder through ALSA's default made the tests'
# scripted PCM (tests/platform/scripted_pcm.cmake builds it).
kuvo_test(wave_scripted_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_scripted_test.cpp
  LIBS kuvo_devices asound_module_pcm_kuvo_scripted
  LABELS threads)
