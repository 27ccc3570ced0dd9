# The reporter's events go through a running analytics core, which posts to
# the web request tests' loopback server through the tests' own plain
# connection.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/WebRequestTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LoopbackConnection.cpp)
