# The framework's test programs: the engine test support of the managed API
# and the framework's assembly on top.
target_sources(${VZ_TEST_TARGET} PRIVATE
  "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTestSupport.cpp")
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
