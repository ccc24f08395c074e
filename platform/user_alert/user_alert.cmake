# The hook through which platform code alerts the user.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/user_alert.cpp)
