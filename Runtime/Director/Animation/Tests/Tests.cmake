# The scene-load seeds are written with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
