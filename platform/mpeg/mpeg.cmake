# MPEG audio: header tables and the frame decoder over libmpg123.
kuvo_pkg(MPG123 libmpg123)
list(APPEND libraries PkgConfig::MPG123)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/mpeg_frame_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mpeg_frame_decoder_mpg123.cpp)
