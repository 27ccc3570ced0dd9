include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
vz_test_support(${VZ_TEST_TARGET} managed/common-framework/Ui/Tests/FrameworkUiTestSupport.cpp)
