include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The bridge is tested against the recording plug-in over the recorder stand-in.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_plugins)
