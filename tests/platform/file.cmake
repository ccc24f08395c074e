kuvo_test(file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_test.cpp LIBS kuvo_platform_file kuvo_test_doubles)
kuvo_test(whole_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/whole_file_test.cpp LIBS kuvo_platform_file)
