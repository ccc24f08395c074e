find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
kuvo_test(shell_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_form_names_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_borders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_place_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workspace_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_reach_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x_display_probe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_x_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/start_failure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linked_save_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_system_questions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recent_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_file_names_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modal_windows_test.cpp
  LIBS kuvo_shell kuvo_platform_virtual kuvo_test_doubles Qt6::Test)
if(TARGET shell_test)
  target_compile_definitions(shell_test PRIVATE KUVO_HELP_DIR="${PROJECT_SOURCE_DIR}/app/help/help")
endif()

# The built program on an X server of its own, driven as a user would.
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
# Under AddressSanitizer the libraries below Qt keep some memory to the end;
# the suppressions name only them.
if(XVFB AND XDOTOOL AND NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  add_test(NAME kuvo_blackbox
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb 1280x1024x24 ${CMAKE_CURRENT_LIST_DIR}/kuvo_blackbox.sh $<TARGET_FILE:kuvo>)
  # It is the longest test by far: a high cost makes ctest start it first, so
  # the short tests run beside it instead of after it, even on a first run
  # that has no measured times yet.
  set_tests_properties(kuvo_blackbox PROPERTIES TIMEOUT 400 LABELS blackbox COST 1000
    ENVIRONMENT "QT_QPA_PLATFORM=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-third-party.supp")
endif()

# The built program where Qt finds its platform or display in ways of its
# own (a bundle's folder, a qt.conf, a Wayland session's usual socket).
set(QT_XCB_PLUGIN ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms/libqxcb.so)
if(XVFB AND XDOTOOL AND EXISTS ${QT_XCB_PLUGIN} AND NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  add_test(NAME kuvo_start_setups
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb 1024x768x24 ${CMAKE_CURRENT_LIST_DIR}/kuvo_start_setups.sh
      $<TARGET_FILE:kuvo> ${QT_XCB_PLUGIN})
  set_tests_properties(kuvo_start_setups PROPERTIES TIMEOUT 300 LABELS blackbox
    ENVIRONMENT "QT_QPA_PLATFORM=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-third-party.supp")
endif()

# The menu keys after a click on the splash, under a window manager.
find_program(OPENBOX openbox)
if(XVFB AND XDOTOOL AND OPENBOX AND NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  add_test(NAME kuvo_splash_keys
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb --openbox 1280x900x24 ${CMAKE_CURRENT_LIST_DIR}/kuvo_splash_keys.sh $<TARGET_FILE:kuvo>)
  set_tests_properties(kuvo_splash_keys PROPERTIES TIMEOUT 120 LABELS blackbox
    ENVIRONMENT "QT_QPA_PLATFORM=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-third-party.supp")
endif()

# Each kind of modal window in front of the Equalizer on top, seen on the
# screen and with the keyboard, under the window managers of several
# desktops: one test each, so that they run side by side and a failure names
# its manager. One that is not installed or does not start skips (exit 77),
# except on CI. Under the sanitizers only openbox's runs: the program's own
# code is the same under every manager.
find_program(XPROP xprop)
find_program(XWININFO xwininfo)
find_program(IMAGEMAGICK_IMPORT import)
find_program(XMESSAGE xmessage)
find_program(DBUS_DAEMON dbus-daemon)
if(KUVO_SANITIZE)
  set(KUVO_WINDOW_MANAGERS openbox)
else()
  set(KUVO_WINDOW_MANAGERS openbox xfwm4 mutter icewm fluxbox)
endif()
if(XVFB AND XDOTOOL AND XPROP AND XWININFO AND IMAGEMAGICK_IMPORT AND XMESSAGE AND DBUS_DAEMON
   AND NOT KUVO_FUZZ AND NOT KUVO_SANITIZE STREQUAL "thread")
  foreach(manager IN LISTS KUVO_WINDOW_MANAGERS)
    add_test(NAME kuvo_modal_windows_${manager}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb --wm ${manager} 1280x900x24
        ${CMAKE_CURRENT_LIST_DIR}/kuvo_modal_windows.sh $<TARGET_FILE:kuvo>)
    # A high cost starts them early, beside the short tests.
    set_tests_properties(kuvo_modal_windows_${manager} PROPERTIES TIMEOUT 240 LABELS blackbox COST 500
      SKIP_RETURN_CODE 77
      ENVIRONMENT "QT_QPA_PLATFORM=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-third-party.supp")
  endforeach()
endif()

# The main window with recordings; Go ! is compared with the built tarnel.
kuvo_test(main_form_audio_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ui/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_form_audio_test.cpp
  LIBS kuvo_shell kuvo_platform_virtual kuvo_test_doubles Qt6::Test)
if(TARGET main_form_audio_test)
  target_compile_definitions(main_form_audio_test PRIVATE TARNEL_PROGRAM="$<TARGET_FILE:tarnel>")
  add_dependencies(main_form_audio_test tarnel)
endif()
