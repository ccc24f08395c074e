kuvo_test(riff_chunks_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/riff_chunks_test.cpp LIBS kuvo_audio)
kuvo_test(file_wav_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_wav_test.cpp LIBS kuvo_audio)
kuvo_test(audio_stream_pcm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_stream_pcm_test.cpp LIBS kuvo_audio)
kuvo_test(audio_stream_acm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_stream_acm_test.cpp LIBS kuvo_audio)
