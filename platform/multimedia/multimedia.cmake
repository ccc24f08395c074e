# The multimedia stand-in's common part: result codes and texts, the
# millisecond clock, one-shot timers and posted notices.
find_package(Threads REQUIRED)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/multimedia_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multimedia_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_timer_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notify_post.cpp)
list(APPEND libraries Threads::Threads)
