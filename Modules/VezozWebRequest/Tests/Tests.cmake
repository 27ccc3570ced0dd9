# The https cases serve the TLS layer's test certificates.
vz_test_support(${VZ_TEST_TARGET} Modules/VezozWebRequest/Tls/Tests/TlsTestPki.cpp)
