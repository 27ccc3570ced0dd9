# mimalloc is only a yardstick of this benchmark; the engine never links it.
# Its shared library replaces malloc for the whole program when linked, which
# would turn the system-heap reference into a second mimalloc: the benchmark
# opens it privately at run time and calls mi_malloc / mi_free.
find_library(VZ_MIMALLOC_LIB NAMES libmimalloc.so.2 mimalloc REQUIRED)
get_filename_component(VZ_MIMALLOC_REAL "${VZ_MIMALLOC_LIB}" REALPATH)
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_MIMALLOC_LIBRARY="${VZ_MIMALLOC_REAL}")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE ${CMAKE_DL_LIBS})
