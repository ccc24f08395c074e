# WAV files: the chunk walk, the file object with its PCM and compressed
# streams, the writer, and the wave reader in front of every audio kind.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/riff_chunks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_pcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_acm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_file_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_reader.cpp)
