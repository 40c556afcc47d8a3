# Fails when the game program (or anything it links) needs a libav library at start.
execute_process(COMMAND ldd ${GAME} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${GAME} failed")
endif()
string(REGEX MATCHALL "lib(avcodec|avformat|avutil|swscale|swresample)[^ ]*" found "${libs}")
if(found)
  message(FATAL_ERROR "the game loads libav at start: ${found}")
endif()
string(REGEX MATCHALL "\n" lines "${libs}")
list(LENGTH lines count)
message(STATUS "libraries loaded at start: ${count}")

# Nor does it load the video module in its first seconds: no promotion is there to play yet.
if(DATA)
  file(REMOVE_RECURSE ${DATA})
  file(MAKE_DIRECTORY ${DATA})
  file(WRITE ${DATA}/first-seconds.lqs "frames 180\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      ${GAME} --headless --data-dir ${DATA}/data --script ${DATA}/first-seconds.lqs
    OUTPUT_QUIET ERROR_VARIABLE loaded RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the game's first seconds failed (${rc})")
  endif()
  string(REGEX MATCH "file=[^ ]*lq_video[^ ]*" module "${loaded}")
  if(module)
    message(FATAL_ERROR "the game loads its video module in its first seconds: ${module}")
  endif()
endif()
