include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/game/flow/Tests/DirectorTestSupport.cpp")
