# The support file of the game's tests sits in this folder already.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
