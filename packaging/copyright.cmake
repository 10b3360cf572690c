# Writes the Debian copyright file from LICENSE, in the machine-readable
# format. Called with -DLICENSE=... -DOUTPUT=....
file(READ ${LICENSE} license)
# LICENSE: the title, an empty line, the copyright line, an empty line and
# then the licence text.
if(NOT license MATCHES "^[^\n]*\n\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE} does not have the expected layout")
endif()
set(holder "${CMAKE_MATCH_1}")
set(body "${CMAKE_MATCH_2}")
# Each line of the text indented by one blank, an empty line written as " .".
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body "${body}")
file(WRITE ${OUTPUT}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: netlist-tools\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${body}\n")
