# The wave window with a 10-minute recording: opening, drawing, clicks and
# playback in milliseconds.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(wave_window_bench ${CMAKE_CURRENT_LIST_DIR}/wave_window_bench.cpp)
target_link_libraries(wave_window_bench PRIVATE kuvo_windows kuvo_shell kuvo_platform_virtual kuvo_test_support Qt6::Test)
