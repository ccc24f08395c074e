kuvo_test(acm_codecs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/acm_codecs_test.cpp
  LIBS kuvo_platform_acm kuvo_platform_user_alert)
