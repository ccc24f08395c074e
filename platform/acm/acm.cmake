# The compression manager and its codec registry.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/acm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_standard_codecs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_extensible_pcm_codec.cpp)
