# Start-up and shut-down, the main window, splash, about box, reload
# question, options and recognition settings dialogs, help window, and the
# program's pictures and devices.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_reload_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_pitch_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_notes_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_midi_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system_questions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recent_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_place.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_waves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_tool_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_form.cpp)
list(APPEND private_libraries kuvo_processing kuvo_tasks kuvo_tools kuvo_platform_multimedia kuvo_platform_virtual)
