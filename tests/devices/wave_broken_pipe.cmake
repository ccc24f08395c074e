# The player on a device whose server goes, with broken pipes ignored as the
# program's start-up ignores them.
kuvo_test(wave_broken_pipe_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_broken_pipe_test.cpp
  LIBS kuvo_devices kuvo_platform_signals
  LABELS threads)
