# Batch compilation: each target's C++ sources are compiled in batches of
# OSMIRA_UNITY_BATCH files, one translation unit per batch. Most of a file's
# compile is the standard library, GoogleTest and our own headers it shares
# with its neighbours; a batch parses them once. A cold build takes well under
# half the processor time.
#
# CMake's own unity build writes absolute paths into its batch files, so a
# clone at another path misses every ccache entry. Ours includes each source
# by its path relative to the batch file: with CCACHE_BASEDIR the compiler
# sees the same text in every clone.
#
# tools/unity_batches.py does the grouping: files that define the same
# file-level name go into different batches.
#
# A source compiles alone when it is generated, when it has compile options or
# definitions of its own, or when it is marked OSMIRA_UNITY_ALONE (a file whose
# file-local names or macros would clash with its neighbours'; renaming is
# better where the names are ours).
option(OSMIRA_UNITY "Compile each target's sources in batches" ON)
set(OSMIRA_UNITY_BATCH 8 CACHE STRING "Sources per batch")
set(OSMIRA_UNITY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../tools/unity_batches.py)
set(OSMIRA_UNITY_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Every target defined in <dir> and its subdirectories.
function(_osmira_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _osmira_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Appends "target|batch folder|source..." to the manifest for a target with
# at least two sources to batch, and keeps its other sources in
# OSMIRA_UNITY_KEPT_<target>.
function(_osmira_unity_collect target manifest)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(kept)
  set(batched)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    set(alone FALSE)
    if(NOT path MATCHES "\\.cpp$")
      set(alone TRUE)
    else()
      foreach(property GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS OSMIRA_UNITY_ALONE)
        get_property(value SOURCE ${path} DIRECTORY ${source_dir} PROPERTY ${property})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept ${source})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(JOIN batched "|" joined)
  file(APPEND ${manifest} "${target}|${binary_dir}/unity|${joined}\n")
  set_property(GLOBAL PROPERTY OSMIRA_UNITY_KEPT_${target} "${kept}")
endfunction()

# Call once, at the end of the top-level CMakeLists.txt, after every target is
# defined. The grouping reads the sources, so it is redone at every configure
# (`make testbuild` and the other make targets configure first): after an
# edit that makes two files of one batch define the same name, configuring
# again puts them in different batches.
function(osmira_unity_build)
  if(NOT OSMIRA_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(manifest ${CMAKE_BINARY_DIR}/unity-manifest.txt)
  file(WRITE ${manifest} "")
  _osmira_targets_below(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    _osmira_unity_collect(${target} ${manifest})
  endforeach()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${OSMIRA_UNITY_SCRIPT} ${manifest} --batch ${OSMIRA_UNITY_BATCH}
            --root ${OSMIRA_UNITY_ROOT}
    OUTPUT_VARIABLE rows
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "grouping the sources into batches failed")
  endif()
  string(REPLACE "\n" ";" rows "${rows}")
  foreach(row IN LISTS rows)
    if(row STREQUAL "")
      continue()
    endif()
    string(REPLACE "|" ";" batches "${row}")
    list(POP_FRONT batches target)
    get_property(kept GLOBAL PROPERTY OSMIRA_UNITY_KEPT_${target})
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
    # A batch includes sources, which GCC takes for headers: a class there
    # with a field of an unnamed namespace's type would draw a warning meant
    # for headers shared between files.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
                                                                                   -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
