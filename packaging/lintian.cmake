# Run by CPack after it has built the packages: lintian checks each .deb and
# fails the packaging on any error; its warnings are shown.
find_program(LINTIAN lintian)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT LINTIAN)
    message(WARNING "lintian not found: ${package} is not checked")
    continue()
  endif()
  message(STATUS "lintian ${package}")
  execute_process(COMMAND ${LINTIAN} --fail-on error --display-info ${package}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian found errors in ${package}")
  endif()
endforeach()
