include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The director with recording services that the flow's tests use.
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/game/flow/Tests/DirectorTestSupport.cpp")
