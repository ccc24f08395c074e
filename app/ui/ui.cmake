# The layer over Qt that gives the program's windows the class library's
# behaviour: forms and dialogs, controls, canvas, notices, workspace, guard,
# the engine's alerts as message boxes.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_windows_in_front.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_asks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radio_group.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mdi_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tile_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_place.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_alerts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_name_bytes.cpp)
list(APPEND private_libraries kuvo_platform_user_alert)
# Asks for the keyboard go to the window manager over Qt's own X connection.
kuvo_pkg(XCB xcb)
list(APPEND private_libraries PkgConfig::XCB)
