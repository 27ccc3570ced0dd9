# The audio module's managed tests run on the managed engine's small test
# engine with the native audio manager on the kit's manual output.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
