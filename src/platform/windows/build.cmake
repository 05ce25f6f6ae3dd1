# The Windows console program, WEXAIMGR.EXE, for the Windows target
# (cmake/mingw-w64-x86_64.cmake): the entry and this platform layer, then
# the core, linked statically.
wexaimgr_add_core(wexaimgr_core)

# The platform layer's sources, its own and the helpers it shares with other
# targets, relative to src/platform/ and in the order of their paths.
set(WEXAIMGR_WINDOWS_SOURCES
  shared/abrupt_end/abrupt_end.cpp
  shared/glyphs/cp437.cpp
  shared/names/dos_paths.cpp
  shared/names/short_names.cpp
  shared/stand_ins/dos_stand_ins.cpp
  windows/key_events.cpp
  windows/windows_abrupt_end.cpp
  windows/windows_console.cpp
  windows/windows_errors.cpp
  windows/windows_files.cpp
  windows/windows_keyboard.cpp
  windows/windows_paths.cpp
  windows/windows_process.cpp
)
list(TRANSFORM WEXAIMGR_WINDOWS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/platform/)

# wexaimgr_windows_program(TARGET NAME [SOURCES...]): NAME.EXE, the entry and
# the platform layer with SOURCES, then the core.
function(wexaimgr_windows_program target name)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main/windows_main.cpp
                           ${WEXAIMGR_WINDOWS_SOURCES} ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".EXE")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS})
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  # Static: only the system's own DLLs are needed.
  target_link_options(${target} PRIVATE -static -s)
  # The platform's objects come first; the core's archives follow, and the
  # platform never calls them, so no link group is needed.
  target_link_libraries(${target} PRIVATE ${wexaimgr_core_LIBRARIES})
endfunction()

wexaimgr_windows_program(wexaimgr_exe WEXAIMGR)
# The test program, WEXAIMGR_FAULTS.EXE, whose raw file calls fail on demand
# for the device-failure tests. The product never has the hook.
if(WEXAIMGR_TESTS)
  wexaimgr_windows_program(wexaimgr_faults_exe WEXAIMGR_FAULTS
    ${PROJECT_SOURCE_DIR}/src/platform/windows/fault_hook.cpp)
  target_compile_definitions(wexaimgr_faults_exe PRIVATE WEXAIMGR_FAULT_HOOK)
endif()
