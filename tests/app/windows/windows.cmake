find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
kuvo_test(windows_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_mdi_child_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gs_picture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gs_child_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/midi_child_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document_save_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wave_child_test.cpp
  LIBS kuvo_windows kuvo_shell kuvo_platform_virtual kuvo_test_doubles Qt6::Test)
