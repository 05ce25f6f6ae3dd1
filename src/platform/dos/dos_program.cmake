# Builds 16-bit DOS .COM programs for the DOS target (cmake/dos.cmake): the
# objects are linked with com.ld into an ELF file, whose loaded bytes
# objcopy writes out as the .COM.

set(WEXAIMGR_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})

# The start code, the interrupt calls and the memory functions: what every
# .COM of the project is built on.
set(WEXAIMGR_DOS_BASE_SOURCES
  ${WEXAIMGR_DOS_DIR}/start.cpp
  ${WEXAIMGR_DOS_DIR}/interrupts.cpp
  ${WEXAIMGR_DOS_DIR}/memory.cpp
)

find_package(Python3 COMPONENTS Interpreter QUIET)

# wexaimgr_dos_program(TARGET OUTPUT [CHECK_STACK] [LAYERS libraries...]
# SOURCES...): OUTPUT is the .COM's path; the objects of SOURCES, then those
# of the object libraries LAYERS, in that order. CHECK_STACK refuses a
# program whose deepest call path does not fit its stack (checked where
# python3 is at hand).
function(wexaimgr_dos_program target output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CHECK_STACK" "" "LAYERS")
  add_library(${target}_objects OBJECT ${arg_UNPARSED_ARGUMENTS})
  target_compile_options(${target}_objects PRIVATE ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS}
                                                   ${WEXAIMGR_TARGET_FLAGS})
  target_include_directories(${target}_objects PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set(objects "$<TARGET_OBJECTS:${target}_objects>")
  foreach(layer ${arg_LAYERS})
    list(APPEND objects "$<TARGET_OBJECTS:${layer}>")
  endforeach()
  set(elf "${output}.elf")
  set(stack_check "")
  if(arg_CHECK_STACK AND Python3_Interpreter_FOUND)
    set(stack_check COMMAND ${Python3_EXECUTABLE} "${WEXAIMGR_DOS_DIR}/stack_depth.py" 2048 512
                            ${objects})
  elseif(arg_CHECK_STACK)
    set(stack_check COMMAND ${CMAKE_COMMAND} -E echo "stack depth not checked: no python3")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    ${stack_check}
    COMMAND ld -m elf_i386 -T "${WEXAIMGR_DOS_DIR}/com.ld" --fatal-warnings --no-warn-rwx-segments
            --build-id=none -Map "${output}.map" -o "${elf}" ${objects}
    COMMAND objcopy -O binary "${elf}" "${output}"
    DEPENDS ${target}_objects ${arg_LAYERS} ${objects} "${WEXAIMGR_DOS_DIR}/com.ld"
            "${WEXAIMGR_DOS_DIR}/stack_depth.py"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
