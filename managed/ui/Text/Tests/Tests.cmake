# The engine start of the text tests.
vz_test_support(${VZ_TEST_TARGET} managed/ui/Text/Tests/TextTestEngine.cpp)
