find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
kuvo_test(ui_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notices_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdi_area_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tile_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/default_place_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fit_path_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_name_bytes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_placement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/user_alerts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modal_windows_in_front_test.cpp
  LIBS kuvo_ui Qt6::Test
  # Every file name of one to three bytes takes some 65 s under AddressSanitizer.
  TIMEOUT 600)

# The painted areas on a screen that Qt scales by two.
kuvo_test(ui_scaled_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scaled_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paint_box_scaled_test.cpp
  LIBS kuvo_ui Qt6::Test)

# Asks for the keyboard on an X server of its own, with the test as the
# window manager: its own main, since Qt starts on that server.
find_program(XVFB Xvfb)
if(XVFB AND NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  pkg_check_modules(TEST_XCB REQUIRED IMPORTED_TARGET xcb)
  add_executable(keyboard_asks_test ${CMAKE_CURRENT_LIST_DIR}/keyboard_asks_test.cpp)
  target_compile_options(keyboard_asks_test PRIVATE ${kuvo_test_flags})
  target_link_libraries(keyboard_asks_test PRIVATE kuvo_ui PkgConfig::TEST_XCB GTest::gtest)
  add_test(NAME keyboard_asks
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb 640x480x24 $<TARGET_FILE:keyboard_asks_test>)
  set_tests_properties(keyboard_asks PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/app/shell/lsan-third-party.supp")
endif()
