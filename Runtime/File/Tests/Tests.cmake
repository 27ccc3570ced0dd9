# The archive tests build their fixtures at run time with the archive writer
# of the tools layer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# The standalone LZMA encoder (liblzma) writes streams the decoder must read.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE lzma)
