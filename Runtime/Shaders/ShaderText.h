#pragma once

// The names the shader tables keep: heap copies under the shader label, and
// the byte order the tables sort them in.

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

inline char* CopyShaderText(const char* text)
{
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(length, kMemShader, 16));
    std::memcpy(copy, text, length);
    return copy;
}

inline void FreeShaderText(const char* text) { FreeWithLabel(const_cast<char*>(text), kMemShader); }

// Unsigned bytes, a prefix first: strcmp's order.
struct ShaderTextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
