include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# Under the sanitizers GCC's flow analysis reports std::regex's own members as
# maybe uninitialized; the warning is a false report there.
if(VZ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(${VZ_TEST_TARGET} PRIVATE -Wno-maybe-uninitialized)
endif()
