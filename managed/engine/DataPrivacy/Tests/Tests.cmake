# The request posts to the web-request module's local server.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/WebRequestTestSupport.cpp)
