#pragma once

#include <cstddef>
#include <cstdint>

// CityHash64 (version 1.1) of `length` bytes.
uint64_t CityHash64(const void* data, size_t length);
