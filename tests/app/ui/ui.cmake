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
