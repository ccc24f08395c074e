# What the built program holds of the platform's stand-ins.
kuvo_test(kuvo_link_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/kuvo_link_test.cpp)
if(TARGET kuvo_link_test)
  target_compile_definitions(kuvo_link_test PRIVATE KUVO_PROGRAM="$<TARGET_FILE:kuvo>")
  add_dependencies(kuvo_link_test kuvo)
endif()
