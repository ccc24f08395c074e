kuvo_test(image_cd_kit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_cd_kit_test.cpp
  LIBS kuvo_platform_cd kuvo_test_doubles)
kuvo_test(linux_cd_kit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux_cd_kit_test.cpp LIBS kuvo_platform_cd)
