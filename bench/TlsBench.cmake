# The contexts talk with the test certificates over the tests' memory pipes.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Modules/VezozWebRequest/Tls/Tests/TlsTestPki.cpp")
