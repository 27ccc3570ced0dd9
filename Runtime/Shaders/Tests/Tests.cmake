# Fixtures with compiled program entries come from the tools' blob writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
