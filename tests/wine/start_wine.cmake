# Starts a persistent wineserver for the Wine test run and makes sure that
# the Wine prefix exists, so that no case meets the prefix's first-time set-up
# and its messages. Called with -DWINESERVER=... -DWINE=...; WINEPREFIX comes
# from the environment.
# The server runs in the prefix's folder, which must exist first.
file(MAKE_DIRECTORY $ENV{WINEPREFIX})
# The server stays behind when the call returns: it must not hold on to this
# script's output, or the test would not end.
execute_process(COMMAND ${WINESERVER} -p
                INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineserver -p failed: ${status}")
endif()
execute_process(COMMAND ${WINE} wineboot --init
                INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed: ${status}")
endif()
