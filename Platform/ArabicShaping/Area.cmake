# Arabic letter shaping through ICU's common library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_ICU_UC)
