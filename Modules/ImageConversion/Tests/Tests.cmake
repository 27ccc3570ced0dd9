# The tests write their PNG and JPEG files with libpng and libjpeg-turbo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_IMAGE_TEST_CODECS REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE PkgConfig::VZ_IMAGE_TEST_CODECS JPEG::JPEG ZLIB::ZLIB)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_IMAGE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/Modules/ImageConversion/Tests/data")
