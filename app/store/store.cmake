# The options record, the store file and the registry access over it, the
# recognition settings' value in it, and the program-wide objects.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/gen_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kuvo_reg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/algorithm_settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_globals.cpp)
