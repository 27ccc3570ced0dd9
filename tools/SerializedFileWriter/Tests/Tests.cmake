# The writer's tests share the serialized-file test support of the reader's
# area (engine classes, log capture, sample files).
vz_test_support(${VZ_TEST_TARGET} Runtime/serialize/Tests/SerializedFileTestSupport.cpp)
