# Game objects, script components and the managers they need come from the
# managed API's engine test support.
target_sources(${VZ_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/managed/engine/Scripting/Tests/EngineTestSupport.cpp)
