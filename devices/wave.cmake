# Wave player, wave recorder and the WAV file recorder with its meter.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/wave_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_file_recorder.cpp)
