kuvo_test(notes_levels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_levels_test.cpp LIBS kuvo_engine)
kuvo_test(notes_local_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_local_test.cpp LIBS kuvo_engine)
kuvo_test(notes_peak_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_peak_test.cpp LIBS kuvo_engine)
kuvo_fuzz(notes_determine_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_determine_fuzz.cpp LIBS kuvo_engine)
