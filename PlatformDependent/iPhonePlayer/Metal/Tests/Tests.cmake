# The Metal device's display surfaces over the shell's displays, on the
# platform stand-in: no GPU, display or package.
set(VZ_TEST_PROPERTIES LABELS Metal)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.cpp)
