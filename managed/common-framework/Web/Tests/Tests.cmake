# The image cache downloads from the web-request module's local server and
# makes its textures on a recording device.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
