# The reporter's events go through a running analytics core, which posts to
# the web request tests' loopback server.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/WebRequestTestSupport.cpp)
# The posts go through the shell's web connection, which the cases install.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_player_shell)
