# CRC-32 runs on zlib's crc32, which works on several bytes per step.
find_package(ZLIB REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ZLIB::ZLIB)
