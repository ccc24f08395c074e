# A clock moved by hand and a timer service driven by it.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/virtual_timer_service.cpp)
