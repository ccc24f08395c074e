# The engine's documents: the audio source (its ring window against direct
# access), GS pitch data and the note map with their files, and fuzz targets
# for the GS and NMP readers.
kuvo_test(hwav_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hwav_test.cpp LIBS kuvo_engine)
kuvo_test(hfguess_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hfguess_test.cpp LIBS kuvo_engine)
kuvo_test(hfnmap_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hfnmap_test.cpp LIBS kuvo_engine)
kuvo_fuzz(gs_reader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/gs_reader_fuzz.cpp LIBS kuvo_engine)
kuvo_fuzz(nmp_reader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/nmp_reader_fuzz.cpp LIBS kuvo_engine)
kuvo_test(hwav_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hwav_file_test.cpp LIBS kuvo_engine)
