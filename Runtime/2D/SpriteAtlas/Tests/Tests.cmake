# The renderer tests' kinds, probes and object helpers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Tests/RendererTestSupport.cpp)
