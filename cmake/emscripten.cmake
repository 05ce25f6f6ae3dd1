# The web target: the page, its program compiled to WebAssembly with
# Emscripten (Debian's emscripten, or an emsdk's em++ on the PATH), over
# Emscripten's own toolchain file, which lies beside em++.
set(WEXAIMGR_TARGET web)
if(NOT WEXAIMGR_EMSCRIPTEN_TOOLCHAIN)
  find_program(WEXAIMGR_EMXX NAMES em++ HINTS "$ENV{EMSCRIPTEN}")
  if(NOT WEXAIMGR_EMXX)
    message(FATAL_ERROR "No em++: install Debian's emscripten")
  endif()
  # em++ may be a link to Emscripten's folder (Debian's /usr/bin/em++).
  file(REAL_PATH "${WEXAIMGR_EMXX}" emxx)
  get_filename_component(emscripten_dir "${emxx}" DIRECTORY)
  set(WEXAIMGR_EMSCRIPTEN_TOOLCHAIN "${emscripten_dir}/cmake/Modules/Platform/Emscripten.cmake"
      CACHE FILEPATH "Emscripten's toolchain file")
endif()
include("${WEXAIMGR_EMSCRIPTEN_TOOLCHAIN}")
