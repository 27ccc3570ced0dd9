# The event catalogue reads the shipped office table from the source tree.
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
