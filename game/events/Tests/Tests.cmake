include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The director with recording services that the flow's tests use.
vz_test_support(${VZ_TEST_TARGET} game/flow/Tests/DirectorTestSupport.cpp)
