# The https cases serve the TLS layer's test certificates.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tls/Tests/TlsTestPki.cpp)
# The requests go through the shell's web connection, which the cases install.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_player_shell)
