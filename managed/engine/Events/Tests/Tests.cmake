# The event tests run on the small engine of the scripting tests and write
# their stored events with the serialized-file writer.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
