# The worker and its gate carry no Qt, so they run under ThreadSanitizer; the
# window's tests do not (Qt is not built with it).
kuvo_test(long_task_worker_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/long_task_worker_test.cpp
  LIBS kuvo_long_task
  LABELS threads)
if(NOT KUVO_SANITIZE STREQUAL "thread")
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  kuvo_test(long_operation_form_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
      ${CMAKE_CURRENT_LIST_DIR}/long_operation_form_test.cpp
    LIBS kuvo_tasks Qt6::Test)
endif()
# The copy into a temporary WAV file, run on the long tasks' worker.
kuvo_test(wave_expansion_task_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_expansion_task_test.cpp
  LIBS kuvo_wave_expansion
  LABELS threads)
if(NOT KUVO_SANITIZE STREQUAL "thread")
  kuvo_test(expand_to_temp_file_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
      ${CMAKE_CURRENT_LIST_DIR}/file_kind_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/expand_to_temp_file_test.cpp
    LIBS kuvo_tasks Qt6::Test)
endif()
