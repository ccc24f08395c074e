# The devices the program makes for KUVO_DEVICES=virtual; the paced ones play
# and capture on threads of their own.
kuvo_test(program_devices_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_devices_test.cpp
  LIBS kuvo_shell kuvo_platform_virtual
  LABELS threads)
