# The recognition run on its worker carries no Qt and runs under
# ThreadSanitizer; the command with its windows does not.
kuvo_test(conversion_task_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/conversion_task_test.cpp
  LIBS kuvo_conversion kuvo_audio
  LABELS threads)
if(NOT KUVO_SANITIZE STREQUAL "thread")
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  kuvo_test(processor_plugin_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
      ${CMAKE_CURRENT_LIST_DIR}/processor_plugin_test.cpp
    LIBS kuvo_processing kuvo_shell kuvo_platform_doubles kuvo_audio Qt6::Test)
endif()
