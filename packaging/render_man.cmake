# Renders a manual page as plain text for Windows: mandoc's ASCII output
# without its overstrikes (bold and underline), with CR LF line ends.
# Called with -DMANDOC=... -DINPUT=page.1 -DOUTPUT=page.txt.
execute_process(COMMAND ${MANDOC} -T ascii ${INPUT}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc could not render ${INPUT}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
