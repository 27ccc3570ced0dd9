# Compiles one source file for syntax only, as a build check run by CTest.
#   cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... [-DDEFINE=NAME] [-DEXPECT=regex] -P CompileCheck.cmake
# Without EXPECT the file must compile. With EXPECT it must fail to compile
# and the compiler's messages must match EXPECT, so that the check fails for
# the fault it is about and not for some other error.

set(args -std=c++20 -fsyntax-only -Wall -Wextra -Werror "-I${INCLUDE}")
if(DEFINE)
  list(APPEND args "-D${DEFINE}")
endif()
execute_process(
  COMMAND "${COMPILER}" ${args} "${SOURCE}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} should compile but does not:\n${output}")
  endif()
  message(STATUS "${SOURCE} compiles")
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} with ${DEFINE} should not compile but does")
  endif()
  if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "${SOURCE} with ${DEFINE} fails, but not with \"${EXPECT}\":\n${output}")
  endif()
  message(STATUS "${SOURCE} with ${DEFINE} is refused as expected")
endif()
