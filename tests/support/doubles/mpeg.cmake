# An MPEG frame decoder whose samples name the frame they came from.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/virtual_mpeg_frame_decoder.cpp)
