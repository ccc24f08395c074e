# Speed of the console recognizer's default run: seconds of audio per second
# of CPU of the tarnel process.
add_executable(tarnel_bench ${CMAKE_CURRENT_LIST_DIR}/tarnel_bench.cpp)
target_link_libraries(tarnel_bench PRIVATE kuvo_audio kuvo_test_support)
target_compile_definitions(tarnel_bench PRIVATE TARNEL_PROGRAM="$<TARGET_FILE:tarnel>")
add_dependencies(tarnel_bench tarnel)
