# The field is read and shown in the input-field tests' world, on the small
# engine of the scripting tests.
target_sources(${VZ_FUZZ_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/testing/EngineTestEnvironment.cpp")
# The fuzz build has no tests of its own, so the test library is found here.
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(${VZ_FUZZ_TARGET} PRIVATE GTest::gtest)
