# lld, when it is installed, links every test program: the tests are some
# ninety programs, each linking the engine and most of them Qt, and lld links
# one in a fifth of the system linker's time. KUVO_LLD=OFF links with the
# compiler's default linker. The programs a user runs are linked by the
# system linker all the same (kuvo_program), so what is installed does not
# depend on which linker the build machine has.
option(KUVO_LLD "Link the tests with lld when it is installed" ON)
find_program(KUVO_LLD_PROGRAM ld.lld)
if(KUVO_LLD AND KUVO_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
  set(kuvo_program_link_options -fuse-ld=bfd)
endif()

# kuvo_program(NAME): a program that is installed and run by users; it is
# linked by the system linker, with every protection that gives.
function(kuvo_program name)
  target_link_options(${name} PRIVATE ${kuvo_program_link_options})
endfunction()
