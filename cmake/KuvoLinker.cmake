# gold, the faster of binutils' two linkers, links every test program: the
# tests are some ninety programs, each linking the engine and most of them
# Qt, and gold links one in a third of the system linker's time.
# KUVO_GOLD=OFF links with the compiler's default linker. The programs a user
# runs are linked by the system linker all the same (kuvo_program), with
# every protection that gives.
option(KUVO_GOLD "Link the tests with gold when it is installed" ON)
find_program(KUVO_GOLD_PROGRAM ld.gold)
if(KUVO_GOLD AND KUVO_GOLD_PROGRAM)
  add_link_options(-fuse-ld=gold)
  set(kuvo_program_link_options -fuse-ld=bfd)
endif()

# kuvo_program(NAME): a program that is installed and run by users; it is
# linked by the system linker.
function(kuvo_program name)
  target_link_options(${name} PRIVATE ${kuvo_program_link_options})
endfunction()
