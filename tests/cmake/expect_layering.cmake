# Runs the layering check on a fixture tree and compares the includes it
# refuses with the expected ones, in order (none: the check must pass).
#
#   cmake -DCHECK=<check_layering.cmake> -DROOT=<tree> -DTABLE=<table>
#         "-DREFUSED=<file:line includes "x/y.hpp">|..." -P expect_layering.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" expected "${REFUSED}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DLAYERING_ROOT=${ROOT} -DLAYERING_TABLE=${TABLE} -P ${CHECK}
  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
string(REGEX MATCHALL "[a-z]+/[A-Za-z]+\\.[a-z]+:[0-9]+ includes [\"<][^\">]*[\">]" refused "${errors}")
if(NOT "${refused}" STREQUAL "${expected}")
  message(FATAL_ERROR "refused:\n  ${refused}\nexpected:\n  ${expected}\nthe check said:\n${errors}")
endif()
if(REFUSED AND status EQUAL 0)
  message(FATAL_ERROR "the check refused includes but ended successfully")
endif()
if(NOT REFUSED AND NOT status EQUAL 0)
  message(FATAL_ERROR "the check failed on a tree without a climbing include:\n${errors}")
endif()
