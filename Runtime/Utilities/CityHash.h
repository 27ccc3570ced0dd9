#pragma once
// The 64-bit CityHash of a byte range.
#include <cstddef>
#include <cstdint>

// CityHash64 (version 1.1) of `length` bytes.
uint64_t CityHash64(const void* data, size_t length);
