kuvo_test(hmid_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hmid_test.cpp LIBS kuvo_engine)
kuvo_test(hmidev_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hmidev_test.cpp LIBS kuvo_engine)
kuvo_test(notes_midi_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_midi_test.cpp LIBS kuvo_engine)
kuvo_fuzz(notes_midi_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes_midi_fuzz.cpp LIBS kuvo_engine)
