# The compression manager, its codec registry and the test codec.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/acm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_standard_codecs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_extensible_pcm_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acm_fake_codec.cpp)
