# The shell's web connection under the platform transport, against the web
# request tests' loopback server in the started engine; the https cases serve
# the TLS layer's test certificates.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/LocalHttpServer.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tests/WebRequestTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tls/Tests/TlsTestPki.cpp)
# The TLS 1.3 server that demands a client certificate is OpenSSL's (the
# engine's TLS library speaks no 1.3).
target_link_libraries(${VZ_TEST_TARGET} PRIVATE OpenSSL::SSL)
