# The uploads and reports go to the web-request module's local server.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
