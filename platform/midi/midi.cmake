# The multimedia stand-in's MIDI part: MIDI output (the ALSA sequencer and
# the software synthesizer) and the services a MIDI player is handed.
kuvo_pkg(ALSA alsa)
kuvo_pkg(FLUIDSYNTH fluidsynth)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_midi_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_services.cpp)
list(APPEND libraries PkgConfig::ALSA PkgConfig::FLUIDSYNTH)
