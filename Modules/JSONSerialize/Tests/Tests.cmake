# Native objects and their references come from the object model's test
# environment (registry set-up, test classes).
vz_test_support(${VZ_TEST_TARGET} Runtime/BaseClasses/Tests/BaseClassesTestSupport.cpp)
# The managed classes of every field kind, engine objects with wrappers and a
# loaded MonoManager come from the managed-field transfer's test support.
vz_test_support(${VZ_TEST_TARGET} Runtime/Mono/Serialization/Tests/ManagedFieldTestSupport.cpp)
# The visitor tests name the native curve and gradient types, which another
# file of the program brings in under the managed names as well: they compile
# on their own.
vz_jumbo_alone("${CMAKE_CURRENT_LIST_DIR}/JsonReadVisitorTests.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/JsonWriteVisitorTests.cpp")
