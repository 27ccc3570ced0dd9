# The support file of the framework's tests sits in this folder already.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
