# The CD extraction library: the seam, the Linux CD-ROM drives and the
# image drive.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/cd_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_cd_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cd_image_description.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_cd_kit.cpp)
