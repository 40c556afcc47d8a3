# Installs the game into a temporary DESTDIR under a prefix other than the configured one, moves the
# installed tree somewhere else, and plays the first-win scenario with the moved program from yet
# another folder. Every file the program looks at is traced: none may lie in the source or build
# tree. The desktop entry and the AppStream metainfo must validate.
# -DBUILD=<build dir> -DSOURCE=<source dir> -DSCRIPT=<scenario> -DAPPID=<desktop id>
foreach(v BUILD SOURCE SCRIPT APPID)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "install.cmake needs -D${v}=...")
  endif()
endforeach()

string(RANDOM LENGTH 8 tag)
set(work /tmp/larkenquest-install-${tag})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/run ${work}/home)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY ${work}/run)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} -E env DESTDIR=${work}/stage ${CMAKE_COMMAND} --install ${BUILD} --prefix /opt/lq-test)
file(RENAME ${work}/stage/opt/lq-test ${work}/moved)
file(COPY ${SCRIPT} DESTINATION ${work}/run)
get_filename_component(script_name ${SCRIPT} NAME)

run(desktop-file-validate ${work}/moved/share/applications/${APPID}.desktop)
run(appstreamcli validate --no-net ${work}/moved/share/metainfo/${APPID}.metainfo.xml)
foreach(f share/icons/hicolor/scalable/apps/${APPID}.svg lib/larkenquest/liblq_video.so
    share/larkenquest/fonts/DejaVuSans.ttf share/larkenquest/resources/scene/main.json)
  if(NOT EXISTS ${work}/moved/${f})
    message(FATAL_ERROR "${f} is not installed")
  endif()
endforeach()

run(${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=${work}/home
  XDG_DATA_HOME=${work}/home/data XDG_CONFIG_HOME=${work}/home/config XDG_STATE_HOME=${work}/home/state
  XDG_CACHE_HOME=${work}/home/cache --unset=LARKENQUEST_RESOURCES
  strace -f -qq -e trace=%file -o ${work}/trace.txt
  ${work}/moved/bin/larkenquest --headless --script ${script_name})
if(last_err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the installed game logged errors:\n${last_err}")
endif()

file(STRINGS ${work}/trace.txt touched REGEX "\"(${SOURCE}|${BUILD})[/\"]")
if(touched)
  list(JOIN touched "\n" touched)
  message(FATAL_ERROR "the installed game looked into the source or build tree:\n${touched}")
endif()

# Without its resources the program says where it looked and stops with status 1.
file(REMOVE_RECURSE ${work}/moved/share/larkenquest/resources)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=${work}/home
    --unset=LARKENQUEST_RESOURCES ${work}/moved/bin/larkenquest --headless --script ${script_name}
  WORKING_DIRECTORY ${work}/run RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "resources were not found. Looked in:\n  ${work}/moved/share/larkenquest/resources")
  message(FATAL_ERROR "a game without its resources should say so and exit 1; it exited ${rc}:\n${err}")
endif()
file(REMOVE_RECURSE ${work})
