# Old-version and streamed mesh fixtures are written with the serialized-file
# writer and the type-tree builder of the tools layer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
