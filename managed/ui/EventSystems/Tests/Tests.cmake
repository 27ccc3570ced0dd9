# The event system runs on the small engine of the scripting tests.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# Under a sanitizer the allocator is the sanitizer's: the allocation check
# does not replace it.
if(VZ_SANITIZE OR VZ_FUZZ)
  target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_ALLOCATOR_REPLACED=1)
endif()
