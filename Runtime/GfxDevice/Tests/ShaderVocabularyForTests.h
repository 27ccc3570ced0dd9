#pragma once

// The device tests run without a started engine; those that name shader
// properties, keywords or tags build the shader vocabulary themselves, as
// the engine's start would (built-in names before the name table).

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

inline void EnsureShaderVocabulary()
{
    BuiltinShaderParamNames::Initialize();
    if (!FastPropertyNameTable::Exists())
        FastPropertyNameTable::Initialize();
    if (!ShaderKeywordsExist())
        InitShaderKeywords();
    RegisterBuiltinShaderTags();
}
