# The start-up's catch of Qt's own failure to start, and the program's own
# account of it: an X server asked through libxcb in a child process, a
# Wayland socket directly.
kuvo_pkg(XCB xcb)
list(APPEND private_libraries PkgConfig::XCB)
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/display_reach.cpp ${CMAKE_CURRENT_LIST_DIR}/x_display_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_failure.cpp)
