# The console recognizer: its parts in process, the built program as a
# black box, and the libraries the program loads.
kuvo_test(console_parts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_parts_test.cpp LIBS kuvo_console)
kuvo_test(tarnel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnel_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tarnel_run.cpp
  LIBS kuvo_audio)
kuvo_test(tarnel_rendered_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnel_rendered_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tarnel_run.cpp
  LIBS kuvo_audio)
kuvo_test(tarnel_link_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnel_link_test.cpp)
foreach(test IN ITEMS tarnel_test tarnel_rendered_test tarnel_link_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE TARNEL_PROGRAM="$<TARGET_FILE:tarnel>")
    add_dependencies(${test} tarnel)
  endif()
endforeach()
kuvo_fuzz(settings_files_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_files_fuzz.cpp LIBS kuvo_console)
