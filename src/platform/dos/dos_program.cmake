# Builds 16-bit DOS .COM programs with the host's g++ (-m16) and GNU ld:
# the objects are linked with com.ld into an ELF file, whose loaded bytes
# objcopy writes out as the .COM.

get_filename_component(WEXAIMGR_DOS_DIR "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
get_filename_component(WEXAIMGR_DOS_SOURCE_DIR "${WEXAIMGR_DOS_DIR}/../../.." ABSOLUTE)

set(WEXAIMGR_DOS_FLAGS
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
  -fno-tree-loop-distribute-patterns -mpreferred-stack-boundary=2 -fcallgraph-info=su)
include(${WEXAIMGR_DOS_SOURCE_DIR}/cmake/warnings.cmake)
list(APPEND WEXAIMGR_DOS_FLAGS ${WEXAIMGR_WARNINGS})

# The start code, the interrupt calls and the memory functions: what every
# .COM of the project is built on.
set(WEXAIMGR_DOS_BASE_SOURCES
  ${WEXAIMGR_DOS_DIR}/start.cpp
  ${WEXAIMGR_DOS_DIR}/interrupts.cpp
  ${WEXAIMGR_DOS_DIR}/memory.cpp
)

# The DOS platform layer under the core.
set(WEXAIMGR_DOS_PLATFORM_SOURCES
  ${WEXAIMGR_DOS_DIR}/bios_keyboard.cpp
  ${WEXAIMGR_DOS_DIR}/bios_video.cpp
  ${WEXAIMGR_DOS_DIR}/critical_error.cpp
  ${WEXAIMGR_DOS_DIR}/dos_files.cpp
  ${WEXAIMGR_DOS_DIR}/dos_process.cpp
  ${WEXAIMGR_DOS_SOURCE_DIR}/src/main/dos_main.cpp
)

# Whether this g++ compiles for -m16 (Debian's g++-multilib brings the 32-bit
# headers it needs).
function(wexaimgr_dos_compiler_works result)
  set(probe "${CMAKE_CURRENT_BINARY_DIR}/m16_probe.cpp")
  file(WRITE "${probe}" "#include <cstdint>\nuint16_t probe;\n")
  set(flags ${WEXAIMGR_DOS_FLAGS})
  list(REMOVE_ITEM flags -fcallgraph-info=su)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 ${flags} -fsyntax-only "${probe}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_package(Python3 COMPONENTS Interpreter QUIET)

# wexaimgr_dos_program(TARGET OUTPUT [CHECK_STACK] SOURCES...): OUTPUT is the
# .COM's path. CHECK_STACK refuses a program whose deepest call path does not
# fit its stack (checked where python3 is at hand).
function(wexaimgr_dos_program target output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CHECK_STACK" "" "")
  add_library(${target}_objects OBJECT ${arg_UNPARSED_ARGUMENTS})
  target_compile_options(${target}_objects PRIVATE ${WEXAIMGR_DOS_FLAGS})
  target_compile_definitions(${target}_objects PRIVATE WEXAIMGR_DOS)
  target_include_directories(${target}_objects PRIVATE ${WEXAIMGR_DOS_SOURCE_DIR}/src)
  set_target_properties(${target}_objects PROPERTIES CXX_STANDARD 20 CXX_EXTENSIONS OFF
                                                     POSITION_INDEPENDENT_CODE OFF)
  set(elf "${output}.elf")
  get_filename_component(output_dir "${output}" DIRECTORY)
  set(stack_check "")
  if(arg_CHECK_STACK AND Python3_Interpreter_FOUND)
    set(stack_check COMMAND ${Python3_EXECUTABLE} "${WEXAIMGR_DOS_DIR}/stack_depth.py" 2048 512
                            "$<TARGET_OBJECTS:${target}_objects>")
  elseif(arg_CHECK_STACK)
    set(stack_check COMMAND ${CMAKE_COMMAND} -E echo "stack depth not checked: no python3")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    ${stack_check}
    COMMAND ld -m elf_i386 -T "${WEXAIMGR_DOS_DIR}/com.ld" --fatal-warnings --no-warn-rwx-segments
            --build-id=none -Map "${output}.map" -o "${elf}" "$<TARGET_OBJECTS:${target}_objects>"
    COMMAND objcopy -O binary "${elf}" "${output}"
    DEPENDS ${target}_objects "$<TARGET_OBJECTS:${target}_objects>" "${WEXAIMGR_DOS_DIR}/com.ld"
            "${WEXAIMGR_DOS_DIR}/stack_depth.py"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
