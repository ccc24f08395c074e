# The multimedia stand-in's MIDI part: result codes and texts, the
# millisecond clock, one-shot timers, MIDI output (ALSA sequencer and the
# software synthesizer; virtual devices for tests) and posted notices.
find_package(Threads REQUIRED)
kuvo_pkg(ALSA alsa)
kuvo_pkg(FLUIDSYNTH fluidsynth)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/multimedia_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multimedia_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_timer_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_timer_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notify_post.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_services.cpp)
list(APPEND libraries PkgConfig::ALSA PkgConfig::FLUIDSYNTH Threads::Threads)
