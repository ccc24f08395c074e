kuvo_test(midi_file_reader_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/midi_file_reader_test.cpp
  LIBS kuvo_devices)
kuvo_fuzz(midi_file_reader_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/midi_file_reader_fuzz.cpp
  LIBS kuvo_devices)
kuvo_test(win_midi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win_midi_test.cpp
  LIBS kuvo_devices kuvo_test_doubles)
kuvo_test(win_midi_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win_midi_threads_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
kuvo_test(win_midi_engine_image_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/win_midi_engine_image_test.cpp
  LIBS kuvo_devices kuvo_engine kuvo_test_doubles)
