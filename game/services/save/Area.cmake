# Save-transfer archives are zip files written and read through libzip,
# opened by the first archive (TransferArchive.cpp): only its headers here.
# Through pkg-config: the package's CMake files name tools it does not ship.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_include_directories(${VZ_TARGET} PRIVATE $<TARGET_PROPERTY:PkgConfig::VZ_LIBZIP,INTERFACE_INCLUDE_DIRECTORIES>)
