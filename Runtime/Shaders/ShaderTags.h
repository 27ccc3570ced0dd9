#pragma once

// Shader tags: tag names and values (the light mode of a pass, the render
// type or the queue of a shader) turned once into dense ids, compared
// without regard to the case of ASCII letters.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// Ids fixed by the start-up registration.
enum ShaderTagId : int32_t
{
    kShaderTagInvalid = 0,
    kShaderTagLightMode = 1,
    kShaderTagShadowCaster = 2,
    kShaderTagShadowCollector = 3,
    kShaderTagVertex = 4,
    kShaderTagVertexLM = 5,
    kShaderTagVertexLMRGBM = 6,
    kShaderTagTrue = 7,
    kShaderTagQueue = 8,
    kShaderTagRequireOptions = 9,
    kShaderTagForceNoShadowCasting = 10,
    kShaderTagIgnoreProjector = 11,
    kShaderTagShadowSupport = 12,
    kShaderTagPassFlags = 13,
    kShaderTagRenderType = 14,
    kShaderTagDisableBatching = 15,
    kShaderTagLodFading = 16,
    kShaderTagRenderPipeline = 17,
    kShaderTagBuiltinCount = 28,
};

enum { kShaderPassLightModeCount = 15 };

void RegisterBuiltinShaderTags();
void CleanupShaderTags();

// 0 for the empty text; a new text gets the next id.
int32_t GetShaderTagID(const char* text);
// The empty text for 0; "<unknown tag>" for an id not given.
core::string GetShaderTagName(int32_t id);
// The tag id of a pass light mode (0 to 14), -1 outside.
int32_t GetPassLightModeTagID(int32_t lightMode);
