# The shared MIDI player carries no Qt: its tests with the sequencer's timer
# thread also run under ThreadSanitizer.
kuvo_test(kuvo_midi_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kuvo_midi_out_test.cpp
  LIBS kuvo_midi_player kuvo_test_doubles)
kuvo_test(kuvo_midi_out_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kuvo_midi_out_threads_test.cpp
  LIBS kuvo_midi_player kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
# The play ticker over the window registry.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
kuvo_test(kuvo_play_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kuvo_play_test.cpp
  LIBS kuvo_play_ticker Qt6::Test)
# Synchronous Playback heard on a sound server of the test's own; not under
# ThreadSanitizer, since it reaches the synthesizer.
kuvo_test(play_together_timed_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_together_timed_test.cpp
  LIBS kuvo_midi_player kuvo_devices kuvo_platform_midi
  LABELS sound_servers)
