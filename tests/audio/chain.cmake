# The sample conversion chain.
kuvo_test(sample_streams_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sample_streams_test.cpp LIBS kuvo_audio)
kuvo_test(rate_filter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rate_filter_test.cpp LIBS kuvo_audio)
kuvo_test(interpolation_filter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/interpolation_filter_test.cpp LIBS kuvo_audio)
kuvo_test(final_filter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/final_filter_test.cpp LIBS kuvo_audio)
kuvo_test(wave_converter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_converter_test.cpp ${CMAKE_CURRENT_LIST_DIR}/chain_reference.cpp
  LIBS kuvo_audio)
kuvo_fuzz(wave_converter_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_converter_fuzz.cpp LIBS kuvo_audio)
