#pragma once

// The names of the shader parameters the engine fills itself, by number in
// four groups: per-instance matrices, vectors, matrices and textures. A
// name's position in its group is its number, which is also its slot in the
// device's built-in values. Built once at start-up, then read-only from any
// thread.

#include <cstdint>

enum
{
    kShaderInstanceMatCount = 6,
    kShaderTexEnvNameCount = 25,
};

namespace BuiltinShaderParamNames
{
    // Builds the registry; nothing when it exists.
    void Initialize();
    void Cleanup();
}

// True when the name (compared byte by byte) is in the group; the number is
// written only then, and the out pointer may be null.
bool FindBuiltinInstanceMatrixParam(const char* name, int32_t* outNumber);
bool FindBuiltinVectorParam(const char* name, int32_t* outNumber);
bool FindBuiltinMatrixParam(const char* name, int32_t* outNumber);
bool FindBuiltinTextureParam(const char* name, int32_t* outNumber);

// "<noninit>" for a number outside the group.
const char* GetBuiltinInstanceMatrixParamName(int32_t number);
const char* GetBuiltinVectorParamName(int32_t number);
const char* GetBuiltinMatrixParamName(int32_t number);
const char* GetBuiltinTextureParamName(int32_t number);

// 1 for a plain parameter, the element count for the first of an array.
uint16_t GetBuiltinVectorParamArraySize(int32_t number);
uint16_t GetBuiltinMatrixParamArraySize(int32_t number);
