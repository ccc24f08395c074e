# The seed inputs of the fuzz targets, written before they run.
if(KUVO_FUZZ)
  add_executable(fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.cpp)
  target_link_libraries(fuzz_seeds PRIVATE kuvo_engine kuvo_audio kuvo_test_doubles kuvo_test_support)
  add_test(NAME fuzz_seeds COMMAND fuzz_seeds ${KUVO_FUZZ_SEEDS})
  set_tests_properties(fuzz_seeds PROPERTIES LABELS fuzz FIXTURES_SETUP fuzz_seeds)
endif()
