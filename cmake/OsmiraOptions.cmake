# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -fno-omit-frame-pointer)
# The numerical kernels have run-time clones for wider vector units; fusing a
# multiply and an add there would round differently from the base clone, and
# a result would then depend on the processor it was computed on.
add_compile_options(-ffp-contract=off)

# Each test program carries the whole stack statically, so a warm build is
# mostly linking; lld links the same objects in well under half the processor
# time of GNU ld.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld OSMIRA_HAVE_LLD)
if(OSMIRA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(OSMIRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitised tree links each library once, as a shared library: with
# static libraries every one of its hundred test programs carried the whole
# stack, and a build with a warm compiler cache spent most of its time
# linking them. The Release tree, which ships, stays static.
option(OSMIRA_SHARED_LIBS "Build the project's libraries as shared libraries" OFF)

# osmira_library(<name> SOURCES ... [DEPS ...]): one library per source folder.
function(osmira_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(OSMIRA_SHARED_LIBS)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
