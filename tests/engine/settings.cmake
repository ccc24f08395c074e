kuvo_test(algorithm_data_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/algorithm_data_test.cpp LIBS kuvo_engine)
