# The script bindings that answer from the shell, on the engine objects,
# script hosts and scene test types of the scripting and transform tests.
vz_test_support(${VZ_TEST_TARGET} Runtime/Mono/Tests/MonoTestSupport.cpp Runtime/Transform/Tests/TransformTestSupport.cpp)
