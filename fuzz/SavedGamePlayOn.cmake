# The career world of the driver's tests, on the shipped content of the source tree.
target_sources(${VZ_FUZZ_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/CareerWorld.cpp"
  "${CMAKE_SOURCE_DIR}/testing/GameWorld.cpp")
target_compile_definitions(${VZ_FUZZ_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
