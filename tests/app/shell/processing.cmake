# The recognition command with its windows (Qt: not under ThreadSanitizer).
if(NOT KUVO_SANITIZE STREQUAL "thread")
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  kuvo_test(processor_plugin_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processor_plugin_test.cpp
    LIBS kuvo_processing kuvo_shell kuvo_test_doubles kuvo_audio Qt6::Test)
endif()
