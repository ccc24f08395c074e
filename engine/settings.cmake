# The recognition settings record.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/algorithm_data.cpp)
