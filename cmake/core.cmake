# The portable core, built for the target at hand: no heap, no exceptions,
# no RTTI, no library beyond header-only facilities.
include(${CMAKE_CURRENT_LIST_DIR}/core_sources.cmake)

# wexaimgr_add_core(NAME [OBJECT] [WITH_EXCEPTIONS] [FLAGS flags...]): the
# core as one library per layer, NAME_buffers up to NAME_process, compiled
# with the warnings, the programs' flags, this target's flags and FLAGS.
# NAME_LIBRARIES, in the caller's scope, names them top first, as a program
# links them ahead of its platform: each layer calls only the ones after it
# (the stops of the base are defined by the frame, which the link meets
# first) and the platform never calls the core, so the link needs no group.
#
# OBJECT makes object libraries instead, for a link that takes every object
# (the DOS program's). WITH_EXCEPTIONS is for the core on the host's
# in-memory test platform alone, which ends a run by throwing through it.
function(wexaimgr_add_core name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OBJECT;WITH_EXCEPTIONS" "" "FLAGS")
  set(kind STATIC)
  if(arg_OBJECT)
    set(kind OBJECT)
  endif()
  set(flags ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS} ${WEXAIMGR_TARGET_FLAGS} ${arg_FLAGS})
  if(arg_WITH_EXCEPTIONS)
    list(REMOVE_ITEM flags -fno-exceptions)
  endif()
  set(layers "")
  foreach(folder ${WEXAIMGR_CORE_FOLDERS})
    get_filename_component(layer ${folder} NAME)
    set(sources ${WEXAIMGR_CORE_SOURCES})
    list(FILTER sources INCLUDE REGEX "^${folder}/")
    list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
    add_library(${name}_${layer} ${kind} ${sources})
    target_include_directories(${name}_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name}_${layer} PRIVATE ${flags})
    wexaimgr_sanitize(${name}_${layer})
    list(PREPEND layers ${name}_${layer})
  endforeach()
  set(${name}_LIBRARIES ${layers} PARENT_SCOPE)
endfunction()
