# MPEG audio files: the frame index and the encoder's header frame, the CRC
# check, the decoded stream and the MPEG kind of the wave reader.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/header_mpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mpeg_info_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_mpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mpeg_crc_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_stream_mpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_format_mpeg.cpp)
