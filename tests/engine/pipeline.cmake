# Document slots and the conversion pipeline.
kuvo_test(hprocess_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hprocess_test.cpp LIBS kuvo_engine)
