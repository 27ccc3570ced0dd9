# The writer's tests share the serialized-file test support of the reader's
# area (engine classes, log capture, sample files).
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Runtime/serialize/Tests/SerializedFileTestSupport.cpp)
