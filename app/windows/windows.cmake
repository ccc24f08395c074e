# The document windows: the common base and the GS window.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/gen_mdi_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gs_child.cpp)
