# Speed of the pitch methods: seconds of audio analysed per second of CPU.
add_executable(pitch_bench ${CMAKE_CURRENT_LIST_DIR}/pitch_bench.cpp)
target_link_libraries(pitch_bench PRIVATE kuvo_engine kuvo_test_support)
