# The player owns the MIDI sequencer and plays one window at a time; the
# document windows play through its interface, midi_player.h.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../kuvo_midi_out.cpp)
# One Synchronous Playback of a MIDI window and the wave window.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/../play_together.cpp)
