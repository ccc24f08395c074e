kuvo_test(file_cda_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_cda_test.cpp LIBS kuvo_audio kuvo_test_doubles)
kuvo_test(audio_stream_cda_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_stream_cda_test.cpp LIBS kuvo_audio kuvo_test_doubles)
kuvo_test(wave_reader_cda_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_reader_cda_test.cpp LIBS kuvo_audio kuvo_test_doubles)
kuvo_fuzz(file_cda_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_cda_fuzz.cpp LIBS kuvo_audio kuvo_test_doubles)
