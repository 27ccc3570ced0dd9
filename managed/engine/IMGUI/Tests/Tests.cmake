# The managed GUI's tests share one fixture on the started engine.
vz_test_support(${VZ_TEST_TARGET} managed/engine/IMGUI/Tests/IMGUITestSupport.cpp)
