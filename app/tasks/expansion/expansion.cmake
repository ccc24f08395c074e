# The copy of a compressed source into a temporary PCM WAV file, as a long
# task. Free of Qt, so that its runs are checked under ThreadSanitizer.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/wave_expansion_task.cpp)
