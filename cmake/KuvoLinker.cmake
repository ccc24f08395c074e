# mold, when it is installed, links every program: the tests are some ninety
# programs, each linking the engine and most of them Qt, and mold links them
# in about half the time of the system linker. KUVO_MOLD=OFF links with the
# compiler's default linker.
option(KUVO_MOLD "Link with mold when it is installed" ON)
find_program(KUVO_MOLD_PROGRAM mold)
if(KUVO_MOLD AND KUVO_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()
