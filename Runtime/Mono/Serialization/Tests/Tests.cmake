# The script-host load test writes its files with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# The marshal tests work on the field test helpers' managed types by their
# bare names, which clash with the native ones of the other files: on its own.
vz_jumbo_alone("${CMAKE_CURRENT_LIST_DIR}/ManagedMarshalTests.cpp")
