# What cmake --install leaves in a prefix, and the installed programs run from
# there. They install the build's own programs, so they run where every
# program is built (not in the threaded or the fuzz build).
if(NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  add_test(NAME installed_programs
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_programs.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:tarnel>)
  set_tests_properties(installed_programs PROPERTIES TIMEOUT 120)
  find_program(XVFB Xvfb)
  find_program(XDOTOOL xdotool)
  find_program(OPENBOX openbox)
  if(XVFB AND XDOTOOL AND OPENBOX)
    add_test(NAME installed_kuvo
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb --openbox 1280x900x24
              ${CMAKE_CURRENT_LIST_DIR}/installed_kuvo.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(installed_kuvo PROPERTIES TIMEOUT 120 LABELS blackbox
      ENVIRONMENT "QT_QPA_PLATFORM=;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/app/shell/lsan-third-party.supp")
  endif()
endif()
