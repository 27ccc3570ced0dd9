# The canvas texts are laid out in the text package's test world, on the
# small engine of the scripting tests.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE GTest::gtest vz_tools)
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
