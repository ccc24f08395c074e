# What a recognition run makes, the slots it runs through and its long task.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/conversion_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/processor_slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversion_task.cpp)
