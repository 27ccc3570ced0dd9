# The reference casts the same rays on Bullet's own world directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_BENCH_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE PkgConfig::VZ_BENCH_BULLET)
