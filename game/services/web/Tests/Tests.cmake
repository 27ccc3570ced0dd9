include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The engine transport's cases talk to the web-request module's local server.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
