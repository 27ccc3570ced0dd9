# The object tests reuse the object model's test environment (registry set-up,
# log capture, test type registration).
vz_test_support(${VZ_TEST_TARGET} Runtime/BaseClasses/Tests/BaseClassesTestSupport.cpp)
# The persistent-manager and awake-queue tests write their files with the
# serialized-file writer of the tools layer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
