# The tool-window plugins' framework: states, plugins and the store of states.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/state_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin_store.cpp)
