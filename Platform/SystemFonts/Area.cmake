# The machine's fonts are found through Fontconfig.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_FONTCONFIG)
