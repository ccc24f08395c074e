# Precompiled headers for the heavy shared headers.
#
# A file of kuvo spends most of its compile parsing Qt Widgets, and a test
# file parsing GoogleTest and GoogleMock; the code of its own is small. Each
# family below parses those headers once into a precompiled header that its
# targets reuse. A precompiled header serves only compiles with the same
# code-generation flags (Qt's targets are position-independent, the others
# not), hence one holder target per family: the program's Qt libraries, the
# tests without Qt, and the tests with Qt. The compiler warns, and with
# KUVO_WERROR stops, when a reusing target's flags do not fit.
# KUVO_PCH=OFF builds without them.
option(KUVO_PCH "Precompile the heavy shared headers" ON)

set(kuvo_qt_headers
  <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QImage> <QLabel>
  <QMdiSubWindow> <QPainter> <QPushButton> <QString> <QTimer> <QVBoxLayout>
  <QWidget>)
set(kuvo_std_headers <functional> <memory> <string> <vector>)
set(kuvo_test_headers <gtest/gtest.h> <gmock/gmock.h>)

set(kuvo_pch_dir ${CMAKE_CURRENT_LIST_DIR})

# kuvo_pch_holder(NAME KIND LIBS lib... HEADERS header...) makes the target
# that builds one family's precompiled header; KIND is the add_library or
# add_executable type the family's targets have, so its flags are theirs.
function(kuvo_pch_holder name kind)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} EXCLUDE_FROM_ALL ${kuvo_pch_dir}/pch_holder_main.cpp)
  else()
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${kuvo_pch_dir}/pch_holder.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# kuvo_use_pch(TARGET HOLDER) lets TARGET reuse HOLDER's precompiled header.
function(kuvo_use_pch target holder)
  if(KUVO_PCH AND TARGET ${holder})
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

# kuvo_links_qt(OUT lib...) sets OUT to TRUE when a target linking these
# libraries compiles with Qt's flags: when Qt is among them or among what
# they pass on to their users (a library's private links pass nothing on).
function(kuvo_links_qt out)
  set(found FALSE)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib MATCHES "^Qt6::")
      set(found TRUE)
      break()
    endif()
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(passed_on ${lib} INTERFACE_LINK_LIBRARIES)
    if(passed_on)
      list(APPEND pending ${passed_on})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
