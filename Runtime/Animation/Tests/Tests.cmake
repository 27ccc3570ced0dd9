# The controller tests write a built file with the serialized-file writer of
# the tools layer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
