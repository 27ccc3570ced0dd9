# The lock-free containers swap a pointer and a counter together with one
# 128-bit compare-and-swap; on x86-64 that is cmpxchg16b, which needs -mcx16.
# The option is public because the swaps are inlined into callers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  target_compile_options(${VZ_TARGET} ${VZ_TARGET_KIND} -mcx16)
endif()

# Some compilers route 16-byte atomics through libatomic; link it when a plain
# build of a 128-bit compare-and-swap does not link on its own.
include(CheckCXXSourceCompiles)
set(_vz_saved_flags "${CMAKE_REQUIRED_FLAGS}")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  set(CMAKE_REQUIRED_FLAGS "${CMAKE_REQUIRED_FLAGS} -mcx16")
endif()
check_cxx_source_compiles("
  #include <cstdint>
  alignas(16) static unsigned __int128 word;
  int main() {
    unsigned __int128 expected = 0;
    unsigned __int128 desired = 1;
    return __atomic_compare_exchange_n(&word, &expected, desired, false,
                                       __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST) ? 0 : 1;
  }" VZ_CAS128_WITHOUT_LIBATOMIC)
set(CMAKE_REQUIRED_FLAGS "${_vz_saved_flags}")
if(NOT VZ_CAS128_WITHOUT_LIBATOMIC)
  target_link_libraries(${VZ_TARGET} ${VZ_TARGET_KIND} atomic)
endif()
