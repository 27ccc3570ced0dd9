# Touches, keys, controllers and the input-event backend from the shell's
# reports to what the engine's input reads, on the engine's stepped clock.
vz_test_support(${VZ_TEST_TARGET} Runtime/Input/Tests/InputTestSupport.cpp)
