#pragma once

// Small routines between rendering code and the graphics device: the
// textured quad that image blits draw, the packing of every shader stage's
// parameter values into one block for a threadable device, and a render
// target set-up that applies the surfaces' one-shot load and store actions.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
struct GpuProgram;
struct GpuProgramParameters;
struct GpuProgramValueLookup;
struct RenderSurfaceBase;

namespace GraphicsHelper
{
    enum { kStageCount = 6 };

    // Writes the unit-square quad at depth 0.1 into the device's dynamic
    // geometry; v runs from rect.y to rect.y + rect.height, the other way
    // round when flipped. False when no chunk could be had.
    bool FillBlitQuad(GfxDevice& device, bool flipVertically, const Rectf& sourceRect);
    // Draws the quad last filled, once per shader pass.
    void DrawBlitQuad(GfxDevice& device, uint32_t channelMask);

    // Per stage: its program, its parameter description and where its values
    // start in the block (all null for a stage without a program).
    void PackShaderStageParameters(dynamic_array<uint8_t>& block, GpuProgram* outPrograms[kStageCount],
                                   const GpuProgramParameters* outParameters[kStageCount],
                                   const uint8_t* outValues[kStageCount], GpuProgram* const stagePrograms[kStageCount],
                                   const GpuProgramParameters* const stageParameters[kStageCount],
                                   const GpuProgramValueLookup& lookup);

    // Sets the targets with each surface's pending actions, which then go
    // back to load and store (memoryless surfaces keep theirs, and a load or
    // store on them becomes don't care with a warning).
    void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags);
}
