# The scene-loading tests write their scene files with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
