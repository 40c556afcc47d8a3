# Writes the site's index.html from web/page/index.html with the byte counts of the program and
# of the packed resources, which the loading bar weighs its two downloads by.
#   cmake -DIN=web/page/index.html -DOUT=build-web/index.html -DSITE=build-web -P index.cmake
foreach(f wasm data)
  if(NOT EXISTS ${SITE}/larkenquest.${f})
    message(FATAL_ERROR "${SITE}/larkenquest.${f} is missing: the program's link did not make it")
  endif()
endforeach()
file(SIZE ${SITE}/larkenquest.wasm LQ_WASM_BYTES)
file(SIZE ${SITE}/larkenquest.data LQ_DATA_BYTES)
configure_file(${IN} ${OUT} @ONLY)
