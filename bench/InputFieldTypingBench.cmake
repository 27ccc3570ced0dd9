# The field is typed into in the input-field tests' world, on the small
# engine of the scripting tests.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE GTest::gtest)
