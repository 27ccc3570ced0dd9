# The notification tests put behaviours on game objects: the managed engine's small test engine.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
