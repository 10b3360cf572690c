# Stops the Wine test run's persistent wineserver and waits until it has
# gone, so that a run that follows at once starts a server of its own.
# Called with -DWINESERVER=...; WINEPREFIX comes from the environment.
execute_process(COMMAND ${WINESERVER} -k RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineserver -k failed: ${status} (no server was running)")
endif()
execute_process(COMMAND ${WINESERVER} -w)
