# Native objects and their references come from the object model's test
# environment (registry set-up, test classes).
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Runtime/BaseClasses/Tests/BaseClassesTestSupport.cpp)
