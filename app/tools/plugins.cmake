# The equalizer's and the wave recorder's plugins with the dialogs that hold
# their values.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/equa_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/equalizer_plugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_rec_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_rec_plugin.cpp)
