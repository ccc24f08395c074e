# Document slots and the conversion pipeline.
kuvo_test(hprocess_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hprocess_test.cpp LIBS kuvo_engine)
kuvo_test(staged_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/staged_file_test.cpp LIBS kuvo_engine)
kuvo_test(hslot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hslot_test.cpp LIBS kuvo_engine)
kuvo_test(hprocess_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hprocess_threads_test.cpp
  LIBS kuvo_engine
  LABELS threads)
