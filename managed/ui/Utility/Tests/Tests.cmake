# The UI helpers run on the small engine of the scripting tests.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
