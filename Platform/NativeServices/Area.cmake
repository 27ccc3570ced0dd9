# The local social platform keeps its achievements as JSON (nlohmann-json is
# header-only); nothing else of ours is used.
# The social kit draws its players' photos as small PNGs (zlib for the
# compressed image data and the chunk checksums).
find_package(ZLIB REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ZLIB::ZLIB)
