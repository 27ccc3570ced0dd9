# The reference tessellates through GLU directly; the engine opens it only at
# its first tessellation, so the benchmark links it itself.
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE GLU)
