# The engine test support of the managed API: the manifest tests need scriptable
# objects made by the engine.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
