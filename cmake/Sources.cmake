# The sources of the engine layer, the game and the program, and the defines single files need:
# one list for the desktop build (CMakeLists.txt) and the browser build (web/web.cmake). Files named
# *Web.cpp are the browser's own pieces; each build filters out the other's.

# The engine layer.
file(GLOB_RECURSE LQ_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)

# The game's own components, folder by folder.
set(LQ_GAME_DIRS gamecore game level traps screens audio services crosspromo share diagnostics)
set(LQ_GAME_GLOBS)
foreach(dir ${LQ_GAME_DIRS})
  list(APPEND LQ_GAME_GLOBS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
endforeach()
file(GLOB_RECURSE LQ_GAME_SOURCES CONFIGURE_DEPENDS ${LQ_GAME_GLOBS})

# The program, but its entry points (main.cpp on the desktop, mainWeb.cpp in the browser).
file(GLOB LQ_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER LQ_APP_SOURCES EXCLUDE REGEX ".*/main(Web)?\\.cpp$")

# The version, the game's page and the build folder, for the files that print or look for them.
# `binary_dir` is where Resources::Locate knows a program run from the build tree by.
function(lq_source_defines binary_dir)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/Program.cpp ${CMAKE_SOURCE_DIR}/src/app/GameHost.cpp
    PROPERTIES COMPILE_DEFINITIONS LQ_VERSION="${PROJECT_VERSION}")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/Bridge.cpp
    PROPERTIES COMPILE_DEFINITIONS LQ_HOMEPAGE="${LQ_HOMEPAGE}")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/core/Resources.cpp
    PROPERTIES COMPILE_DEFINITIONS LQ_BINARY_DIR="${binary_dir}")
endfunction()
