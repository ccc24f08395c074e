# The recorder window's level bars and read-outs, over the wave input
# devices it records from.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/level_bars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder_readouts.cpp)
list(APPEND libraries kuvo_devices kuvo_ui)
