# The canvas scenes, their device and the engine's start.
vz_test_support(${VZ_TEST_TARGET} Runtime/UI/Tests/CanvasTestSupport.cpp)
