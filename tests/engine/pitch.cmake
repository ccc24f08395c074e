# Pitch analysis: kernels against their scalar references, the methods on
# signals made in code, the frame's rules and counters.
kuvo_test(pitch_kernels_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pitch_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_fft_tables_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_fft_transform_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_levels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_sensors_bank_test.cpp
  LIBS kuvo_engine)

kuvo_test(pitch_methods_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pitch_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_fft_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pitch_sensors_test.cpp
  LIBS kuvo_engine)

kuvo_test(pitch_progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pitch_progress_test.cpp
  LIBS kuvo_engine
  LABELS threads)
