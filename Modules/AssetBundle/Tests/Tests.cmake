# Bundles for the tests are written at run time with the tools' writers.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
