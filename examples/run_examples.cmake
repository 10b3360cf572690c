# Runs the examples. linkdiff's status 0 (no difference) and 2 (differences
# listed) are both a successful run; anything else stops the build.
function(run)
  string(REPLACE ";" " " shown "${ARGN}")
  message(STATUS "$ ${shown}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 AND NOT status EQUAL 2)
    message(FATAL_ERROR "ended with status ${status}")
  endif()
endfunction()

run(${LINKDIFF} test.net ref.net)
run(${LINKPORT} -f -o${CONVERTED} design.fn2)
run(${LINKDIFF} ${CONVERTED} design.net)
