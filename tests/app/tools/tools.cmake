# The equalizer's and the recorder's plugins over their dialogs, and the
# store saving their states.
kuvo_test(tool_plugins_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_plugins_test.cpp LIBS kuvo_tools)
# The equalizer window: its curve and keyboard, and the window driven by
# the mouse with its commit into the recognition settings.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
kuvo_test(equa_form_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equa_curve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equa_form_test.cpp
  LIBS kuvo_tools Qt6::Test)
kuvo_test(equa_form_scaled_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/scaled_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/equa_form_scaled_test.cpp
  LIBS kuvo_tools Qt6::Test)

# The recorder window over the virtual wave input, with its read-outs and
# level bars; the recorder captures on a thread of its own.
kuvo_test(wave_rec_form_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recorder_readouts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wave_rec_form_test.cpp
  LIBS kuvo_tools kuvo_audio kuvo_platform_virtual kuvo_test_doubles Qt6::Test
  LABELS threads)
