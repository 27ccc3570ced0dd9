# Plants one include in a small tree of its own and runs the include check
# on it, as the build would:
#   cmake -DFROM=<file> -DINCLUDE=<text after #include> -DWORK=<folder>
#         [-DEXPECT=<regex>] -P cmake/PlantedInclude.cmake
# Without EXPECT the check must pass; with it, it must fail with a message
# matching EXPECT (so the check fails for the include planted, not for
# something else).

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/${FROM}" "// planted\n#include ${INCLUDE}\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DVZ_SOURCE_DIR=${WORK}" -DVZ_PLANTED=ON
          -P "${CMAKE_CURRENT_LIST_DIR}/CheckIncludeLayers.cmake"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FROM}: #include ${INCLUDE} should pass the check but is refused:\n${output}")
  endif()
  message(STATUS "${FROM}: #include ${INCLUDE} passes")
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${FROM}: #include ${INCLUDE} should be refused but passes")
  endif()
  if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "${FROM}: #include ${INCLUDE} is refused, but not with \"${EXPECT}\":\n${output}")
  endif()
  message(STATUS "${FROM}: #include ${INCLUDE} is refused as expected")
endif()
