# The long task, its worker thread with the pause gate, and the engine's tick
# hook that reaches the cancel check.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/long_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_task_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cancel_tick_hook.cpp)
