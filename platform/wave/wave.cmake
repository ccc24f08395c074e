# The multimedia stand-in's wave part: wave output and input devices (ALSA
# PCM), their shared types, the device event and the thread message queue.
# Result codes and texts come from the common multimedia part.
find_package(Threads REQUIRED)
kuvo_pkg(ALSA alsa)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/wave_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_reset_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_pcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_wave_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alsa_wave_in.cpp)
list(APPEND libraries PkgConfig::ALSA Threads::Threads)
