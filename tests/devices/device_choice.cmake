kuvo_test(device_choice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_choice_test.cpp
  LIBS kuvo_devices kuvo_platform_virtual)
