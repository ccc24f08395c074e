# Build helpers shared by every folder.
#
# A folder's library is put together from small component files: each `*.cmake`
# file beside the folder's CMakeLists.txt appends its sources to `sources` (and
# may append to `libraries`, or to `private_libraries` for a library that only
# its own sources include, so that its compile flags stay with them). A component owns its file, so
# adding a component never edits another one's list.

find_package(PkgConfig REQUIRED)

# kuvo_library(NAME [DIRECTORY dir] [DEPENDS lib...]) builds a static library
# from the components of the folder (or of its sub-folder `dir`, so a folder
# can hold several libraries, one per sub-folder); DEPENDS are the libraries
# of the subsystems it rests on.
function(kuvo_library name)
  cmake_parse_arguments(ARG "" "DIRECTORY" "DEPENDS" ${ARGN})
  set(sources "")
  set(libraries ${ARG_DEPENDS})
  set(private_libraries "")
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIRECTORY)
    set(folder ${folder}/${ARG_DIRECTORY})
  endif()
  file(GLOB components CONFIGURE_DEPENDS ${folder}/*.cmake)
  foreach(component IN LISTS components)
    include(${component})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${libraries} PRIVATE ${private_libraries})
  # The library's own files compile with the flags of its private links too.
  kuvo_links_qt(uses_qt ${libraries} ${private_libraries})
  if(uses_qt)
    kuvo_use_pch(${name} kuvo_qt_pch)
  endif()
endfunction()

# kuvo_pkg(VAR MODULE) finds a pkg-config module and makes an imported target
# PkgConfig::VAR of it.
macro(kuvo_pkg var module)
  pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${module})
endmacro()
