# The LZMA encoder ships as source with its headers; it is built into the
# tools without our warning flags, single-threaded, as it comes. LZ4 (and its
# high-compression encoder) comes with the engine's link.
set(VZ_LZMA_SDK_DIR /usr/include/lzma)
set(VZ_LZMA_ENCODER_SOURCES ${VZ_LZMA_SDK_DIR}/LzmaEnc.c ${VZ_LZMA_SDK_DIR}/LzFind.c)
target_sources(${VZ_TARGET} PRIVATE ${VZ_LZMA_ENCODER_SOURCES})
set_source_files_properties(${VZ_LZMA_ENCODER_SOURCES} PROPERTIES
  COMPILE_OPTIONS "-w;-U_FORTIFY_SOURCE" COMPILE_DEFINITIONS "_7ZIP_ST")
target_compile_definitions(${VZ_TARGET} PRIVATE _7ZIP_ST)
