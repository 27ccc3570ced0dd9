# Save-transfer archives are zip files written and read through libzip.
# Through pkg-config: the package's CMake files name tools it does not ship.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${VZ_TARGET} PRIVATE PkgConfig::VZ_LIBZIP)
