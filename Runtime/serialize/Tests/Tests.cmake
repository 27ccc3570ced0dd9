# The object tests reuse the object model's test environment (registry set-up,
# log capture, test type registration).
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Runtime/BaseClasses/Tests/BaseClassesTestSupport.cpp)
