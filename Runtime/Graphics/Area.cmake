# ASTC blocks are decoded by the astc-encoder library (decompress-only contexts).
find_package(astcenc REQUIRED CONFIG)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} astcenc::astcenc)
