# PNG through libpng, JPEG through libjpeg-turbo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_IMAGE_CODECS REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} PkgConfig::VZ_IMAGE_CODECS JPEG::JPEG)
