# mold, when it is installed, links every program: the tests are some ninety
# programs, each linking the engine and most of them Qt, and mold links them
# in about half the time of the system linker. KUVO_MOLD=OFF links with the
# compiler's default linker.
option(KUVO_MOLD "Link with mold when it is installed" ON)
find_program(KUVO_MOLD_PROGRAM mold)
if(KUVO_MOLD AND KUVO_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
  # Before 2.4.0 mold can start the part that is made read-only after
  # relocation at the thread-local data, a page below the first writable
  # one, so that a program with thread-local data may fail to load ("cannot
  # apply additional memory protection after relocation"), depending on its
  # size alone. With such a mold that part is left writable in the tests,
  # and the programs a user runs are linked by the system linker, which
  # keeps it read-only.
  execute_process(COMMAND ${KUVO_MOLD_PROGRAM} --version OUTPUT_VARIABLE kuvo_mold_banner ERROR_QUIET)
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" kuvo_mold_version "${kuvo_mold_banner}")
  if(kuvo_mold_version VERSION_LESS 2.4.0)
    add_link_options(-Wl,-z,norelro)
    set(kuvo_program_link_options -fuse-ld=bfd -Wl,-z,relro)
  endif()
  # The mold of Debian 12 (1.x) was seen to hang for good in a link under a
  # loaded machine, its main thread spinning while its workers waited. On one
  # thread it does not share work, and it still links a test in a fifth of
  # the system linker's time. The programs that the system linker links
  # (KUVO_SYSTEM_LINKER) are not given the option, which it does not know.
  if(kuvo_mold_version VERSION_LESS 2.0.0)
    add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KUVO_SYSTEM_LINKER>>>:-Wl,--no-threads>")
  endif()
endif()

# kuvo_program(NAME): a program that is installed and run by users; it keeps
# every protection the system linker gives.
function(kuvo_program name)
  target_link_options(${name} PRIVATE ${kuvo_program_link_options})
  if(kuvo_program_link_options)
    set_target_properties(${name} PROPERTIES KUVO_SYSTEM_LINKER ON)
  endif()
endfunction()
