kuvo_test(acm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/acm_test.cpp LIBS kuvo_platform_acm kuvo_test_doubles)
