# Game objects, script components and the managers they need come from the
# managed API's engine test support.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
