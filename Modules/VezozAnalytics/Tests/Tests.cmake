# The REST client's cases run against the web request tests' loopback server.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/WebRequestTestSupport.cpp)
# The uploads go through the tests' own plain connection, which the cases
# install.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LoopbackConnection.cpp)
# The device-info event reports the shell's device facts.
vz_test_on_player_shell(${VZ_TEST_TARGET})
