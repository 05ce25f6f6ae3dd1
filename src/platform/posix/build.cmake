# The host program, build/wexaimgr, over POSIX: the core, this platform layer
# (wexaimgr_posix, which the host tests link too) and the entry.
wexaimgr_add_core(wexaimgr_core)

# The platform layer's sources, its own and the helpers it shares with other
# targets, relative to src/platform/ and in the order of their paths.
set(WEXAIMGR_POSIX_SOURCES
  shared/abrupt_end/abrupt_end.cpp
  shared/fd_files/fd_files.cpp
  shared/glyphs/cp437.cpp
  shared/names/dos_paths.cpp
  shared/names/short_names.cpp
  shared/names/slash_paths.cpp
  posix/files/abrupt_end.cpp
  posix/keys/clock.cpp
  posix/text/glyph_charset.cpp
  posix/files/host_files.cpp
  posix/keys/host_keyboard.cpp
  posix/process/host_process.cpp
  posix/process/host_signals.cpp
  posix/terminal/host_terminal.cpp
  posix/keys/key_decoder.cpp
  posix/text/locale_text.cpp
  posix/files/path_resolution.cpp
  posix/terminal/plain_renderer.cpp
  posix/terminal/sequence_renderer.cpp
  posix/terminal/terminal_restore.cpp
  posix/terminal/terminal_state.cpp
  posix/terminal/terminal_strings.cpp
  posix/terminal/terminfo.cpp
  shared/stand_ins/dos_stand_ins.cpp
)
list(TRANSFORM WEXAIMGR_POSIX_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/platform/)
add_library(wexaimgr_posix STATIC ${WEXAIMGR_POSIX_SOURCES})
target_include_directories(wexaimgr_posix PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(wexaimgr_posix PRIVATE ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS})
wexaimgr_sanitize(wexaimgr_posix)

# The Debian package's program is linked to the system's shared libraries
# instead, as Debian wants (make dist turns this off for it alone).
option(WEXAIMGR_STATIC "Link the program statically where the toolchain can" ON)
# Terminal descriptions come from ncurses' low-level terminfo library
# (Debian's libncurses-dev). Its static archive (position-independent, so it
# serves a static-pie program and the tests alike) finds the terminfo
# database at run time as the shared library does.
find_library(WEXAIMGR_TINFO_STATIC NAMES libtinfo.a)
find_library(WEXAIMGR_TINFO NAMES tinfo ncurses REQUIRED)
if(WEXAIMGR_TINFO_STATIC AND WEXAIMGR_STATIC)
  target_link_libraries(wexaimgr_posix PUBLIC ${WEXAIMGR_TINFO_STATIC})
else()
  target_link_libraries(wexaimgr_posix PUBLIC ${WEXAIMGR_TINFO})
endif()

add_executable(wexaimgr ${PROJECT_SOURCE_DIR}/src/main/posix_main.cpp)
target_compile_definitions(wexaimgr PRIVATE WEXAIMGR_VERSION="${PROJECT_VERSION}")
target_compile_options(wexaimgr PRIVATE ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS})
wexaimgr_sanitize(wexaimgr)
# A run takes about a millisecond, of which loading shared libraries would
# take half: the program is linked statically where the toolchain can.
include(CheckLinkerFlag)
# The sanitizers' run-time libraries need the dynamic link.
check_linker_flag(CXX -static-pie WEXAIMGR_STATIC_PIE)
if(WEXAIMGR_SANITIZE OR NOT WEXAIMGR_STATIC)
elseif(WEXAIMGR_STATIC_PIE AND WEXAIMGR_TINFO_STATIC)
  target_link_options(wexaimgr PRIVATE -static-pie)
else()
  target_link_options(wexaimgr PRIVATE -static-libstdc++ -static-libgcc)
endif()
target_link_libraries(wexaimgr PRIVATE ${wexaimgr_core_LIBRARIES} wexaimgr_posix)
install(TARGETS wexaimgr RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/man/wexaimgr.1 DESTINATION share/man/man1)
