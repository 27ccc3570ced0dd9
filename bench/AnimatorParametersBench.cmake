# The animator is made through the managed engine's small test engine,
# which starts as a test environment: the benchmarks run inside one test.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE GTest::gtest)
