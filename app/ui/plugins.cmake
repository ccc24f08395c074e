# The tool-window plugin bound to a dialog, over the store's plugins.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/form_plugin.cpp)
list(APPEND libraries kuvo_store)
