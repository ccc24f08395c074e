# Each folder of kuvo includes only from the folders below it (the order is
# written once, in scripts/check-app-layers). It reads the sources, so the
# plain build alone runs it.
if(NOT KUVO_FUZZ AND NOT KUVO_SANITIZE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME app_layers COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-app-layers ${PROJECT_SOURCE_DIR}/app)
endif()
