# The recognition run on its worker carries no Qt and runs under
# ThreadSanitizer.
kuvo_test(conversion_task_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/conversion_task_test.cpp
  LIBS kuvo_conversion kuvo_audio
  LABELS threads)
