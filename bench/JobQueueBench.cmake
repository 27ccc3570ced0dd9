# oneTBB is only the yardstick of this benchmark; the engine never links it.
find_package(TBB REQUIRED)
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE TBB::tbb)
