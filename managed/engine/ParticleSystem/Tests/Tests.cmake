# The particle system API's tests run on the managed engine's small test
# engine with the native particle systems underneath.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
