# The support file of the framework's tests sits in this folder already.
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp")
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
