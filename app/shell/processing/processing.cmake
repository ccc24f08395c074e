# The processing command and the windows its results open in.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/processor_plugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_windows.cpp)
list(APPEND private_libraries kuvo_tasks kuvo_store kuvo_ui)
