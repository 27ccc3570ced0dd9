# The animation module's managed tests run on the managed engine's small test engine.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
