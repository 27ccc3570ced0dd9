# The script-host load test writes its files with the serialized-file writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
