# The tests' own support: the child that runs a test's checks, with a test
# program of two tests of its own that the test runs and reads.
kuvo_test(checks_in_child_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/checks_in_child_test.cpp LABELS threads)
if(TARGET checks_in_child_test)
  add_executable(checks_in_child_probe ${CMAKE_CURRENT_LIST_DIR}/checks_in_child_probe.cpp)
  target_link_libraries(checks_in_child_probe PRIVATE kuvo_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(checks_in_child_test PRIVATE CHECKS_IN_CHILD_PROBE="$<TARGET_FILE:checks_in_child_probe>")
  add_dependencies(checks_in_child_test checks_in_child_probe)
endif()
# The timed sound server that the device tests play through, heard through itself.
kuvo_test(timed_sound_server_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/timed_sound_server_test.cpp LIBS PkgConfig::ALSA
  LABELS sound_servers)
# The JACK client that hears a JACK server of the tests' own, which has no
# monitor of its own (timed_sound_server.h). It runs beside the test, never
# in it, so it is built without the sanitizers: their reports would be of
# the JACK library's threads, and a halt would silence the server's sink.
pkg_check_modules(JACK IMPORTED_TARGET jack)
if(JACK_FOUND AND TARGET kuvo_test_support_impl)
  add_executable(jack_monitor_probe ${CMAKE_CURRENT_LIST_DIR}/jack_monitor_probe.cpp)
  target_link_libraries(jack_monitor_probe PRIVATE PkgConfig::JACK)
  target_compile_options(jack_monitor_probe PRIVATE -fno-sanitize=all)
  target_link_options(jack_monitor_probe PRIVATE -fno-sanitize=all)
  target_compile_definitions(kuvo_test_support_impl PRIVATE KUVO_JACK_MONITOR="$<TARGET_FILE:jack_monitor_probe>")
  add_dependencies(kuvo_test_support_impl jack_monitor_probe)
endif()
# The named pipe with a writer behind it that the tests of bounded readers use.
kuvo_test(served_pipe_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/served_pipe_test.cpp LABELS threads)
# Commands whose output a test reads, within a limit.
kuvo_test(command_output_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_output_test.cpp)
