# The preload data test writes its file with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
