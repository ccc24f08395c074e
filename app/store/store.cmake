# The options record and the program's store.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/gen_data.cpp)
