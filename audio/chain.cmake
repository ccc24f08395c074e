# The sample conversion chain: PCM bytes to frames at any rate, channel count
# and width.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/sample_long_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_channel_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_average_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_compress_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/average_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decimation_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpolation_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/final_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_converter.cpp
)
