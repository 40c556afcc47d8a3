# Plays level 1 in hint-recording mode on a copy of the resources and checks the template got the
# recorded points. Arguments: -DGAME=… -DRESOURCES=… -DWORK=… -DSCRIPT=…
file(REMOVE_RECURSE ${WORK})
file(COPY ${RESOURCES}/ DESTINATION ${WORK}/res)
execute_process(COMMAND ${GAME} --headless --resources ${WORK}/res --data-dir ${WORK}/data --fresh
                        --record-hint 1 --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "level 1: hint path saved")
  message(FATAL_ERROR "recording failed (${rc}): ${out} ${err}")
endif()
file(READ ${WORK}/res/Level/lv1.json text)
if(NOT text MATCHES "\"p1\"")
  message(FATAL_ERROR "lv1.json holds no recorded hint points")
endif()
