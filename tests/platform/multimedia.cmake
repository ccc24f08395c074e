kuvo_test(multimedia_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/multimedia_test.cpp
  LIBS kuvo_platform_midi
  LABELS threads)
kuvo_test(timer_service_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer_service_test.cpp
  LIBS kuvo_platform_multimedia kuvo_test_doubles
  LABELS threads)
# Not under ThreadSanitizer: the synthesizer's own worker threads come from
# an OpenMP runtime that the sanitizer cannot follow, and every test of the
# system's MIDI outputs reaches the synthesizer, which the mapper opens where
# no sequencer port is.
kuvo_test(alsa_midi_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alsa_midi_out_test.cpp
  LIBS kuvo_devices kuvo_platform_midi)
# It logs into FluidSynth's log as other synthesizers do, so it reads the
# library's header.
kuvo_pkg(FLUIDSYNTH fluidsynth)
kuvo_test(fluid_synth_midi_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_midi_out_test.cpp
  LIBS kuvo_platform_midi PkgConfig::FLUIDSYNTH)
# The synthesizer and the sequencer on a sound server that keeps time, of
# the test's own; not under ThreadSanitizer, for the reason above.
kuvo_test(fluid_synth_timed_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_timed_test.cpp
  LIBS kuvo_devices kuvo_platform_midi
  LABELS sound_servers)
# A sequencer port's output over a link of the test's own: these machines
# have no sequencer.
kuvo_test(sequencer_port_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sequencer_port_out_test.cpp
  LIBS kuvo_devices kuvo_platform_midi kuvo_test_doubles)
