# The multimedia stand-in's MIDI part: MIDI output (the ALSA sequencer and
# the software synthesizer) and the services a MIDI player is handed.
kuvo_pkg(ALSA alsa)
kuvo_pkg(FLUIDSYNTH fluidsynth)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequencer_port_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_services.cpp)
list(APPEND libraries PkgConfig::ALSA)
# The synthesizer's header is read by its backend only; its compile flags
# (feature macros of the C library) must not spread to every user.
list(APPEND private_libraries PkgConfig::FLUIDSYNTH)
