# The equalizer window's drawing: the curve, the keyboard and the picture
# under it, and the paint box that hands on its mouse.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/equa_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/equa_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/piano_keys.cpp)
list(APPEND libraries kuvo_ui)
