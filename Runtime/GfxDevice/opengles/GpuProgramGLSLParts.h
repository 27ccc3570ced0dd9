#pragma once

// The steps of a GLSL program's life that its class strings together:
// compiling and linking the stage texts, reflecting the uniforms into the
// parameters, and staging and uploading the loose values.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GpuProgramGLSL.h"

struct GraphicsCaps;

enum GlslCompileResult
{
    kGlslLinked = 0,
    kGlslStageFailed = 1,
    kGlslLinkFailed = 2,
    kGlslStageUnsupported = 3,
};

GlslPatchOptions GetGlslPatchOptions(const GraphicsCaps& caps);

// The stage texts by slot (GlslSource.h); empty ones are absent.
int32_t CompileProgram(CallLayerGLES& layer, const core::string stages[kGlslStageSlots], bool forceHighPrecision,
                       uint32_t& outProgram, uint32_t& outChannelMask);
// A failed link is tried once more with high precision forced, when the
// context has no high-precision fragment floats.
bool CompileProgramWithRetry(CallLayerGLES& layer, const core::string stages[kGlslStageSlots], uint32_t& outProgram,
                             uint32_t& outChannelMask);
// Binds the attributes the text names to consecutive locations; false when
// there were more than the context takes (those bound so far stay).
bool BindVertexAttributes(CallLayerGLES& layer, const core::string& vertexText, uint32_t program, uint32_t& outChannelMask);
uint32_t PatchFragmentSource(CallLayerGLES& layer, const core::string& text, bool secondAttempt, bool forceHighPrecision);

// Reads what the (current) program declares into parameters; names go to
// propertyNames, and with a remap table its uniform indices too.
void ReflectUniforms(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& parameters,
                     dynamic_array<int32_t>* propertyNames, GlslVariantRemapGLES* remap);

// Entries and shadow for the loose values; their locations into locations.
void BuildUniformCache(const GpuProgramParameters& parameters, GlslUniformCacheGLES& cache, dynamic_array<int32_t>& locations);
// Uploads the loose values whose stamp is not older than lastStamp.
void UploadChangedUniforms(CallLayerGLES& layer, const GlslUniformCacheGLES& cache, uint32_t lastStamp,
                           const GpuProgramParameters& parameters, const dynamic_array<int32_t>& locations);
