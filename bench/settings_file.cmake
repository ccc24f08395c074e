# Speed of tarnel with a large settings file: wall-clock seconds of a run
# that reads "tarnel.ini", prints its usage and writes the file back.
add_executable(settings_file_bench ${CMAKE_CURRENT_LIST_DIR}/settings_file_bench.cpp)
target_link_libraries(settings_file_bench PRIVATE kuvo_test_support)
target_compile_definitions(settings_file_bench PRIVATE TARNEL_PROGRAM="$<TARGET_FILE:tarnel>")
add_dependencies(settings_file_bench tarnel)
