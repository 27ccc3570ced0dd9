# Glyphs are rendered with FreeType.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_FREETYPE)
