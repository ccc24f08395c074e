# WAV files: the chunk walk, the file object with its PCM and compressed
# streams, the writer, the WAV kind of the wave reader, and the wave reader
# in front of every audio kind with its table of kinds.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/riff_chunks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_pcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_acm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_file_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_format_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_reader.cpp)
