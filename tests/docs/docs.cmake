# Every test the README and the design notes cite exists (the rule is
# written once, in scripts/check-cited-tests). It reads the test names ctest
# knows, so it runs in the plain build, where every test program is built.
if(NOT KUVO_FUZZ AND NOT KUVO_SANITIZE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME cited_tests
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-cited-tests
            --ctest ${CMAKE_CTEST_COMMAND} ${CMAKE_BINARY_DIR}
            ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/design-notes.md)
endif()
