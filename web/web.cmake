# The browser build: the same game and engine layer compiled by emscripten into a static site in
# LQ_SITE_DIR (index.html, larkenquest.js/.wasm/.data, the manifest and icon). The libraries come
# from LQ_WEB_PREFIX, where scripts/web-deps.sh compiled them from Debian's source packages; the
# pieces of the engine layer that differ in a browser are the files named *Web.cpp under
# src/platform/.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
if(NOT LQ_WEB_PREFIX)
  message(FATAL_ERROR "LQ_WEB_PREFIX is not set: build the browser version with ./web.sh build")
endif()
find_program(LQ_CCACHE ccache)
if(LQ_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${LQ_CCACHE})
endif()

set(LQ_WEB_FLAGS -pthread -fexceptions)
# Warnings stay warnings here: the desktop build (GCC, -Werror in CI) is the one that gates them.
# Coroutines come through the shim in web/include, which this compiler calls deprecated.
add_compile_options(${LQ_WEB_FLAGS} -Wall -Wextra -Wno-unused-parameter -Wno-deprecated-experimental-coroutine)

# nlohmann-json is headers only: take them from the system without the rest of /usr/include.
set(LQ_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${LQ_WEB_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${LQ_WEB_INCLUDE}/nlohmann SYMBOLIC)

set(LQ_WEB_LIBS ${LQ_WEB_PREFIX}/lib/libSDL2_image.a ${LQ_WEB_PREFIX}/lib/libSDL2_ttf.a
  ${LQ_WEB_PREFIX}/lib/libSDL2_mixer.a ${LQ_WEB_PREFIX}/lib/libfreetype.a ${LQ_WEB_PREFIX}/lib/libSDL2.a
  ${LQ_WEB_PREFIX}/lib/libbox2d.a ${LQ_WEB_PREFIX}/lib/libsqlite3.a)
foreach(lib ${LQ_WEB_LIBS})
  if(NOT EXISTS ${lib})
    message(FATAL_ERROR "${lib} is missing: run scripts/web-deps.sh")
  endif()
endforeach()

# The sources are the desktop's (cmake/Sources.cmake), each NameWeb.cpp in place of the Name.cpp
# beside it, and without the libav module. Inside the page the resources and fonts live in the
# packed file system.
foreach(file ${LQ_PLATFORM_SOURCES})
  if(file MATCHES "^(.*)Web\\.cpp$")
    list(REMOVE_ITEM LQ_PLATFORM_SOURCES "${CMAKE_MATCH_1}.cpp")
  endif()
endforeach()
list(FILTER LQ_PLATFORM_SOURCES EXCLUDE REGEX "/audio/VideoLibav\\.cpp$")
add_library(platform STATIC ${LQ_PLATFORM_SOURCES})
target_include_directories(platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(platform SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/web/include ${LQ_WEB_INCLUDE} ${LQ_WEB_PREFIX}/include
  ${LQ_WEB_PREFIX}/include/SDL2)
target_compile_definitions(platform PUBLIC LQ_RESOURCE_DIR="/resources" LQ_FONT_DIR="/fonts" LQ_WEB=1)
lq_source_defines("/")

add_library(game STATIC ${LQ_GAME_SOURCES})
target_link_libraries(game PUBLIC platform)

add_library(app STATIC ${LQ_APP_SOURCES})
target_link_libraries(app PUBLIC game)

# Most files read the same standard and JSON headers and the engine's reflection and object model,
# which is most of their compile time with this compiler: each library parses them once.
option(LQ_WEB_PCH "Precompiled headers for the browser build" ON)
if(LQ_WEB_PCH)
  foreach(lib platform game app)
    target_precompile_headers(${lib} PRIVATE <algorithm> <cmath> <functional> <map> <memory> <mutex> <string>
      <vector> <nlohmann/json.hpp> ${CMAKE_SOURCE_DIR}/src/platform/reflect/Reflect.h
      ${CMAKE_SOURCE_DIR}/src/platform/core/Scene.h)
  endforeach()
endif()

# The fonts are copied from the system at build time, never kept in the tree.
set(LQ_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${LQ_WEB_FONTS})
file(COPY /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  DESTINATION ${LQ_WEB_FONTS})

if(NOT LQ_SITE_DIR)
  set(LQ_SITE_DIR ${CMAKE_BINARY_DIR}/site)
endif()
set(LQ_SITE ${LQ_SITE_DIR})
file(GLOB_RECURSE LQ_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
add_executable(larkenquest ${CMAKE_SOURCE_DIR}/src/app/mainWeb.cpp)
set_target_properties(larkenquest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LQ_SITE} SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/page/pre.js;${LQ_RESOURCE_FILES}")
target_link_libraries(larkenquest PRIVATE -Wl,--whole-archive app game platform -Wl,--no-whole-archive
  ${LQ_WEB_LIBS})
target_link_options(larkenquest PRIVATE ${LQ_WEB_FLAGS}
  -sPTHREAD_POOL_SIZE=8 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1 -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=FS,ccall -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs,_lq_web_probe -lidbfs.js -sFORCE_FILESYSTEM=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources@/resources"
  "SHELL:--preload-file ${LQ_WEB_FONTS}@/fonts")

# The page around the program; index.html carries the sizes of the two downloads.
foreach(f manifest.webmanifest icon.svg)
  configure_file(${CMAKE_SOURCE_DIR}/web/page/${f} ${LQ_SITE}/${f} COPYONLY)
endforeach()
add_custom_command(OUTPUT ${LQ_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/web/page/index.html -DOUT=${LQ_SITE}/index.html
    -DSITE=${LQ_SITE} -P ${CMAKE_SOURCE_DIR}/web/page/index.cmake
  DEPENDS larkenquest ${CMAKE_SOURCE_DIR}/web/page/index.html ${CMAKE_SOURCE_DIR}/web/page/index.cmake
  COMMENT "Writing the page")
add_custom_target(page ALL DEPENDS ${LQ_SITE}/index.html)
