# The binding tests run on the engine objects, script hosts and scene test
# types of the scripting and transform tests.
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Runtime/Mono/Tests/MonoTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/Runtime/Transform/Tests/TransformTestSupport.cpp")
