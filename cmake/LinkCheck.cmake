# Links one source file into a shared library with --no-undefined against the
# given libraries, as a build check run by CTest.
#   cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... -DOUTPUT=... -DLIBRARIES=a.so,b.so
#         [-DDEFINE=NAME] [-DFLAGS=f1|f2] [-DEXPECT=regex] -P LinkCheck.cmake
# Without EXPECT it must link. With EXPECT it must fail and the messages must
# match EXPECT (an undefined symbol, not some other error).

string(REPLACE "," ";" libraries "${LIBRARIES}")
# Flags are separated by "|": one flag may hold commas (-fsanitize=a,b).
string(REPLACE "|" ";" flags "${FLAGS}")
set(args -std=c++20 -fPIC -shared ${flags} "-I${INCLUDE}")
if(DEFINE)
  list(APPEND args "-D${DEFINE}")
endif()
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(
  COMMAND "${COMPILER}" ${args} "${SOURCE}" -o "${OUTPUT}" ${libraries} -Wl,--no-undefined
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE "${OUTPUT}")

if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} ${DEFINE} should link against ${LIBRARIES} but does not:\n${output}")
  endif()
  message(STATUS "${SOURCE} ${DEFINE} links against ${LIBRARIES}")
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} with ${DEFINE} should not link against ${LIBRARIES} but does")
  endif()
  if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "${SOURCE} with ${DEFINE} fails, but not with \"${EXPECT}\":\n${output}")
  endif()
  message(STATUS "${SOURCE} with ${DEFINE} does not link against ${LIBRARIES}, as expected")
endif()
