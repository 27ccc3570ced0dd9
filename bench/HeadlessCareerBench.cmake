# The career world of the driver's tests.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/CareerWorld.cpp")
