# Document slots and the conversion pipeline, the engine's start-up tables,
# and files that appear only once written whole.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/hslot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hprocess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_init_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/final_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/staged_file.cpp)
