# Runs linkdiff on the example pair; status 0 (no difference) and 2
# (differences listed) are both a successful run.
execute_process(COMMAND ${LINKDIFF} test.net ref.net RESULT_VARIABLE status)
if(NOT status EQUAL 0 AND NOT status EQUAL 2)
  message(FATAL_ERROR "linkdiff ended with status ${status}")
endif()
