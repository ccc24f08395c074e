# The compression manager's codecs for compressed WAV data: IMA and Microsoft
# ADPCM, G.711 A-law and mu-law, MPEG audio.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/acm_block_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_g711_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_ima_adpcm_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_ms_adpcm_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_mpeg_codec.cpp)
