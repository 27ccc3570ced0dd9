# Native objects and their references come from the object model's test
# environment (registry set-up, test classes).
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Runtime/BaseClasses/Tests/BaseClassesTestSupport.cpp)
# The managed classes of every field kind, engine objects with wrappers and a
# loaded MonoManager come from the managed-field transfer's test support.
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/Runtime/Mono/Serialization/Tests/ManagedFieldTestSupport.cpp)
