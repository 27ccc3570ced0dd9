# Both fields are typed into in the rich-text input-field tests' world, on
# the small engine of the scripting tests, as the UI field's benchmark is.
include("${CMAKE_SOURCE_DIR}/bench/InputFieldTypingBench.cmake")
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
