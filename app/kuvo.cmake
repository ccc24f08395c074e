# The kuvo program, and its readme and help files: copied beside the build's
# program (share/kuvo next to its folder) and installed to <prefix>/share/kuvo.
add_executable(kuvo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(kuvo PRIVATE kuvo_shell kuvo_tasks kuvo_tools)
kuvo_program(kuvo)
set(kuvo_share ${CMAKE_BINARY_DIR}/share/kuvo)
add_custom_target(kuvo_share ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/help ${kuvo_share}
  COMMENT "Copying the help and readme files of kuvo")
add_dependencies(kuvo kuvo_share)
install(TARGETS kuvo RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/help/ DESTINATION share/kuvo)
