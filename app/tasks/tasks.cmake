# The modal progress window that runs a long task and RunLongTask over it.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/long_operation_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_long_task.cpp)
