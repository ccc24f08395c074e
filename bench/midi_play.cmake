# MIDI Play on the software synthesizer through a sound server of the
# bench's own: the time from Play to the first note handed to the
# synthesizer, the output's buffer, and the program's memory, play by play.
add_executable(midi_play_bench ${CMAKE_CURRENT_LIST_DIR}/midi_play_bench.cpp)
target_link_libraries(midi_play_bench PRIVATE kuvo_devices kuvo_platform_midi kuvo_test_support)
