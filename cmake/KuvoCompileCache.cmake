# ccache, when it is installed, keeps every compile's output, so a second
# build of the same sources (another configuration's rebuild after a clean,
# or a second clone of the tree) takes its objects from the cache.
#
# The settings travel with the compiler call rather than in the user's ccache
# configuration, so a fresh machine needs nothing but the package:
# - the base folder is the source tree: paths below it are hashed relative to
#   the build folder, so two clones at different places share their entries;
# - the build folder itself is not hashed (with -g ccache would otherwise
#   hash the working folder, and no two clones would share an entry); an
#   object taken from another clone's compile then names that clone's build
#   folder in its debug information, which only a debugger reads;
# - headers written just before the compile that reads them (Qt's moc output)
#   are cached too: ccache otherwise leaves such a compile uncached;
# - a compile that reads the tests' precompiled headers is cached too: the
#   headers' macros are hashed as their text, and none of them reads the
#   time of the compile.
# KUVO_CCACHE=OFF builds without it.
option(KUVO_CCACHE "Cache compiles with ccache when it is installed" ON)
find_program(KUVO_CCACHE_PROGRAM ccache)
if(KUVO_CCACHE AND KUVO_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(kuvo_ccache_launcher
    ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,pch_defines,time_macros
    ${KUVO_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${kuvo_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${kuvo_ccache_launcher})
endif()
