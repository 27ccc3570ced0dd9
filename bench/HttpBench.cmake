# The body comes from the connection tests' local server.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Modules/VezozWebRequest/Tests/LocalHttpServer.cpp")
find_package(CURL REQUIRED)
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE CURL::libcurl)
