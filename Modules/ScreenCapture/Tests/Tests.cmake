# The tests decode the written files with libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_SCREEN_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE PkgConfig::VZ_SCREEN_TEST_PNG)
