# The equalizer's and the recorder's plugins over their dialogs, and the
# store saving their states.
kuvo_test(tool_plugins_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_plugins_test.cpp LIBS kuvo_tools)
