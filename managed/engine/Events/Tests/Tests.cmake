# The event tests run on the small engine of the scripting tests and write
# their stored events with the serialized-file writer.
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp")
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
