# The framework's test programs: the engine test support of the managed API
# and the framework's assembly on top.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp managed/common-framework/Core/Tests/FrameworkTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
