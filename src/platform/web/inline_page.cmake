# Makes the page one file: page/index.html with its styles, its script and
# the worker's script (page/worker.js, then a module) put in the places its
# markers hold, once with the SIMD module and once with the portable one. A script kept as text inside the page must never close
# the element that holds it.
file(READ ${PAGE_DIR}/index.html page)
file(READ ${PAGE_DIR}/page.css styles)
file(READ ${PAGE_DIR}/page.js script)
file(READ ${PAGE_DIR}/worker.js worker)
file(READ ${MODULE} module)
file(READ ${PORTABLE_MODULE} portable_module)
set(program "${worker}\n${module}")
set(portable_program "${worker}\n${portable_module}")
string(TOLOWER "${program}${portable_program}${script}" lowered)
foreach(closing "</script" "<!--" "<script")
  string(FIND "${lowered}" "${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a script of the page holds \"${closing}\": it cannot be put inside it")
  endif()
endforeach()
string(REPLACE "/*@STYLES@*/" "${styles}" page "${page}")
string(REPLACE "/*@SCRIPT@*/" "${script}" page "${page}")
string(REPLACE "/*@PROGRAM@*/" "${program}" page "${page}")
string(REPLACE "/*@PORTABLE_PROGRAM@*/" "${portable_program}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
