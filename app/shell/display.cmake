# The check for a reachable display before the program makes its
# application object: an X server through libxcb, a Wayland socket directly,
# and the platform plugins Qt could load.
kuvo_pkg(XCB xcb)
list(APPEND private_libraries PkgConfig::XCB)
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/display_reach.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_plugins.cpp)
