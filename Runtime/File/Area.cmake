# Archive blocks are LZ4 or LZMA compressed and the archive map hashes paths
# with XXH32. The LZMA decoder ships as source with its headers; it is built
# into the engine without our warning flags, as it comes.
find_library(VZ_LZ4_LIB lz4 REQUIRED)
find_library(VZ_XXHASH_LIB xxhash REQUIRED)
target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} ${VZ_LZ4_LIB} ${VZ_XXHASH_LIB})
set(VZ_LZMA_SDK_DIR /usr/include/lzma)
target_sources(${VZ_TARGET} PRIVATE ${VZ_LZMA_SDK_DIR}/LzmaDec.c)
set_source_files_properties(${VZ_LZMA_SDK_DIR}/LzmaDec.c PROPERTIES COMPILE_OPTIONS "-w;-U_FORTIFY_SOURCE")
