find_package(JPEG REQUIRED)
target_link_libraries(${VZ_FUZZ_TARGET} PRIVATE JPEG::JPEG)
