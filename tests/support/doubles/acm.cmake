# A codec for tests of the compression manager's users.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/acm_fake_codec.cpp)
