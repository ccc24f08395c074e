# The kuvo program, and its readme and help files: copied beside the build's
# program (share/kuvo next to its folder) and installed to <prefix>/share/kuvo,
# where the program finds them from its own folder, wherever the prefix lies.
add_executable(kuvo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(kuvo PRIVATE kuvo_shell kuvo_tasks kuvo_tools kuvo_platform_signals)
kuvo_program(kuvo)
set(kuvo_share ${CMAKE_BINARY_DIR}/share/kuvo)
add_custom_target(kuvo_share ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/help ${kuvo_share}
  COMMENT "Copying the help and readme files of kuvo")
add_dependencies(kuvo kuvo_share)
install(TARGETS kuvo RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/help/ DESTINATION share/kuvo)

# The desktop's menu entry, and its icon in the theme every desktop falls
# back on: the program's own logo, drawn by kuvo_icons at the build into
# share/icons of the build folder.
add_executable(kuvo_icons ${CMAKE_CURRENT_LIST_DIR}/kuvo_icons.cpp)
target_link_libraries(kuvo_icons PRIVATE kuvo_shell)
set(kuvo_icon_theme ${CMAKE_BINARY_DIR}/share/icons/hicolor)
set(kuvo_icon_stamp ${CMAKE_BINARY_DIR}/share/icons/kuvo_icons.stamp)
add_custom_command(OUTPUT ${kuvo_icon_stamp}
  COMMAND kuvo_icons ${kuvo_icon_theme}
  COMMAND ${CMAKE_COMMAND} -E touch ${kuvo_icon_stamp}
  DEPENDS kuvo_icons
  COMMENT "Drawing the icons of kuvo")
add_custom_target(kuvo_icon_files ALL DEPENDS ${kuvo_icon_stamp})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desktop/kuvo.desktop DESTINATION share/applications)
install(DIRECTORY ${kuvo_icon_theme} DESTINATION share/icons)
