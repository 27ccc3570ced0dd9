#pragma once

// printf-style formatting into engine strings, on fixed stack buffers.

#include <cstdarg>
#include <cstddef>

#include "Runtime/Utilities/CoreString.h"

#if defined(__GNUC__)
#define VZ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VZ_PRINTF_FORMAT(fmt, args)
#endif

// At most 10,239 characters; label "String".
core::string FormatString(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);
core::string VFormatString(const char* format, va_list args);

// At most 10,240 characters, label "TempAlloc"; an empty result (or a
// formatting error) is an empty "String" string.
core::string FormatTempString(const char* format, ...) VZ_PRINTF_FORMAT(1, 2);

// Writes at most size - 1 characters and always terminates (size > 0).
// Returns min(would-be length, size); a negative error passes through.
int VsnprintfBounded(char* buffer, size_t size, const char* format, va_list args);
int SnprintfBounded(char* buffer, size_t size, const char* format, ...) VZ_PRINTF_FORMAT(3, 4);

// Replaces "{0}" ... "{9}" with the C-string arguments, which end with a
// null (at most 10 are used). Without arguments the message is returned as is.
core::string FormatPlaceholders(const char* message, ...);
core::string FormatPlaceholdersArray(const char* message, const char* const* arguments, int count);
