# The console recognizer's parts: settings and equalizer files, printers,
# the text dump of GS data, file names of a run and the run itself.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tarnel_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tarnel_program.cpp)
