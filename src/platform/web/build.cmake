# The page, index.html (one file holding everything it needs), for the web
# target (cmake/emscripten.cmake), and beside it wexaimgr.js, the program as
# an Emscripten module with WebAssembly SIMD, which the page's worker runs
# and the tests run under node, and wexaimgr-portable.js, the same without
# SIMD, which the page runs where the browser has none.

# The platform layer's sources, its own and the helpers it shares with other
# targets, relative to src/platform/ and in the order of their paths.
set(WEXAIMGR_WEB_SOURCES
  shared/fd_files/fd_files.cpp
  shared/glyphs/cp437.cpp
  shared/names/dos_paths.cpp
  shared/names/short_names.cpp
  shared/names/slash_paths.cpp
  shared/stand_ins/dos_stand_ins.cpp
  web/page_bridge.cpp
  web/web_files.cpp
  web/web_keyboard.cpp
  web/web_keys.cpp
  web/web_paths.cpp
  web/web_process.cpp
  web/web_screen.cpp
)
list(TRANSFORM WEXAIMGR_WEB_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/platform/)

# wexaimgr_web_module(TARGET NAME [FLAGS flags...]): NAME.js, the entry and
# the platform layer, then a core of its own, all compiled with FLAGS too.
function(wexaimgr_web_module target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FLAGS")
  wexaimgr_add_core(${target}_core FLAGS ${arg_FLAGS})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main/web_main.cpp ${WEXAIMGR_WEB_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${WEXAIMGR_WARNINGS} ${WEXAIMGR_CODE_FLAGS} ${arg_FLAGS})
  # One file, the WebAssembly inside it, so that it loads from file:// too;
  # a factory the worker and the test driver call; Asyncify, so that a wait
  # for a key hands the worker back to its event loop; WORKERFS, which reads
  # a chosen File by slices, never whole; the rule that places the chosen
  # files (chosen_files.js), which the worker and the tests' driver share.
  target_link_options(${target} PRIVATE ${arg_FLAGS}
    -sMODULARIZE=1 -sEXPORT_NAME=createWexaimgr
    -sSINGLE_FILE=1 -sENVIRONMENT=worker,node
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=16384
    -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lworkerfs.js
    -sEXPORTED_RUNTIME_METHODS=FS
    -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0
    -sTOTAL_STACK=1048576
    --pre-js ${PROJECT_SOURCE_DIR}/src/platform/web/chosen_files.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/src/platform/web/chosen_files.js)
  # The core links last; the platform never calls it.
  target_link_libraries(${target} PRIVATE ${${target}_core_LIBRARIES})
endfunction()

wexaimgr_web_module(wexaimgr_module wexaimgr FLAGS -msimd128)
wexaimgr_web_module(wexaimgr_module_portable wexaimgr-portable)

# The page: its HTML with the styles, the page's script, and the worker's
# script (the worker's own code and a module) put inside it twice, once
# with each module.
set(WEXAIMGR_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${WEXAIMGR_PAGE_DIR}
          -DMODULE=$<TARGET_FILE:wexaimgr_module>
          -DPORTABLE_MODULE=$<TARGET_FILE:wexaimgr_module_portable>
          -DOUTPUT=${PROJECT_BINARY_DIR}/index.html
          -P ${CMAKE_CURRENT_LIST_DIR}/inline_page.cmake
  DEPENDS wexaimgr_module wexaimgr_module_portable ${CMAKE_CURRENT_LIST_DIR}/inline_page.cmake
          ${WEXAIMGR_PAGE_DIR}/index.html ${WEXAIMGR_PAGE_DIR}/page.css
          ${WEXAIMGR_PAGE_DIR}/page.js ${WEXAIMGR_PAGE_DIR}/worker.js
  VERBATIM)
add_custom_target(wexaimgr_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html)
