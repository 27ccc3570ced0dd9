/*
 * Prepares quads, shader parameters and render targets for a graphics device. A blit fills four
 * vertices into the device's dynamic buffer and then draws them, in that order, as the draw uses
 * whatever chunk was filled last. Parameter packing appends the stages' values to one shared byte
 * block and hands back pointers into it. Setting render targets moves the pending load and store
 * actions out of the surfaces into a set-up structure, corrects them for memoryless surfaces and
 * passes the result on for validation.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Logging/LogAssert.h"

namespace GraphicsHelper
{
    namespace
    {
        struct BlitVertex
        {
            float x, y, z, u, v;
        };
        // Five floats of 4 bytes with no padding; the vertex stride and the single memcpy in
        // FillBlitQuad both depend on it.
        static_assert(sizeof(BlitVertex) == 20, "blit vertices are five floats");

        void TakePendingActions(RenderSurfaceBase& surface, uint8_t& load, uint8_t& store)
        {
            // Read before the reset below. A surface that is not memoryless and is listed twice in
            // one set-up gives its pending actions to the first slot, and the second gets plain
            // load and store.
            load = surface.loadAction;
            store = surface.storeAction;
            // A requested clear, don't-care or resolve applies to one set-up only.
            if ((surface.flags & kSurfaceCreateMemoryless) == 0)
            {
                surface.loadAction = kRenderBufferLoadLoad;
                surface.storeAction = kRenderBufferStoreStore;
            }
        }

        // Corrects the set-up's copies and leaves the surface alone. As a memoryless surface also
        // keeps its actions in TakePendingActions, one left at load or store warns again at the
        // next set-up.
        void CheckMemoryless(const RenderSurfaceBase* surface, uint8_t& load, uint8_t& store, const char* loadMessage,
                             const char* storeMessage)
        {
            if (surface == nullptr || (surface->flags & kSurfaceCreateMemoryless) == 0)
                return;
            if (load == kRenderBufferLoadLoad)
            {
                WarningString(loadMessage);
                load = kRenderBufferLoadDontCare;
            }
            if (store == kRenderBufferStoreStore)
            {
                WarningString(storeMessage);
                store = kRenderBufferStoreDontCare;
            }
        }
    }

    bool FillBlitQuad(GfxDevice& device, bool flipVertically, const Rectf& rect)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunk chunk;
        // Asks for four vertices and no indices. On failure nothing has been written and no chunk
        // is released, so the caller should skip the draw.
        if (!vbo.GetChunk(sizeof(BlitVertex), 4, 0, kPrimitiveQuads, chunk) || chunk.vertexPointer == nullptr)
            return false;
        // With y 0 and height 1 the vertices at y = 0 get v 0 and those at y = 1 get v 1; flipping
        // swaps the two and leaves u alone.
        float ta = rect.y, tb = rect.y + rect.height;
        if (flipVertically)
            std::swap(ta, tb);
        const float u0 = rect.x, u1 = rect.x + rect.width;
        // The corners run round the edge of the square, as a quad primitive needs; row-by-row
        // order would make it cross itself.
        const BlitVertex vertices[4] = {
            {0, 0, 0.1f, u0, ta},
            {0, 1, 0.1f, u0, tb},
            {1, 1, 0.1f, u1, tb},
            {1, 0, 0.1f, u1, ta},
        };
        std::memcpy(chunk.vertexPointer, vertices, sizeof(vertices));
        vbo.ReleaseChunk(4, 0);
        return true;
    }

    void DrawBlitQuad(GfxDevice& device, uint32_t channelMask)
    {
        VertexLayout* layout = GetBlitQuadVertexFormat().GetLayout();
        // Without a layout the draw is still issued, with a null declaration.
        VertexDeclaration* declaration = layout != nullptr ? layout->GetVertexDeclaration(device, channelMask) : nullptr;
        device.GetDynamicVBO().DrawChunk(declaration);
    }

    void PackShaderStageParameters(dynamic_array<uint8_t>& block, GpuProgram* outPrograms[kStageCount],
                                   const GpuProgramParameters* outParameters[kStageCount],
                                   const uint8_t* outValues[kStageCount], GpuProgram* const stagePrograms[kStageCount],
                                   const GpuProgramParameters* const stageParameters[kStageCount],
                                   const GpuProgramValueLookup& lookup)
    {
        size_t offsets[kStageCount];
        for (int stage = 0; stage < kStageCount; ++stage)
        {
            // Cleared before the inputs are read, so the out arrays must not be the input arrays.
            outPrograms[stage] = nullptr;
            outParameters[stage] = nullptr;
            outValues[stage] = nullptr;
            offsets[stage] = 0;
            if (stagePrograms[stage] == nullptr)
                continue;
            // An offset stays right when the block grows. If the block starts empty and the first
            // stage adds 64 bytes, the second starts at 64; bytes already in the block are kept
            // and counted.
            offsets[stage] = block.size();
            // A stage with a program but no parameter description adds no bytes, yet still gets a
            // value pointer: the place where the next stage's values would start.
            if (stageParameters[stage] != nullptr)
                PrepareParameterValues(*stageParameters[stage], lookup, block, nullptr, nullptr);
            outPrograms[stage] = stagePrograms[stage];
            outParameters[stage] = stageParameters[stage];
        }
        // Appending may have moved the block: pointers are formed last.
        for (int stage = 0; stage < kStageCount; ++stage)
            if (outPrograms[stage] != nullptr)
                outValues[stage] = block.data() + offsets[stage];
    }

    void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
    {
        RenderTargetSetup setup;
        // Negative counts must go before the cast to unsigned. Surfaces beyond the maximum are
        // left out and keep their pending actions for a later call.
        if (colorCount < 0)
            colorCount = 0;
        if (colorCount > kMaxSupportedRenderTargets)
            colorCount = kMaxSupportedRenderTargets;
        setup.colorCount = (uint32_t)colorCount;
        for (int32_t i = 0; i < colorCount; ++i)
        {
            // A null colour surface still takes up its slot, with the load and store actions that
            // RenderTargetSetup starts out with.
            setup.color[i] = colors[i];
            if (colors[i] != nullptr)
                TakePendingActions(*colors[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
        }
        setup.depth = depth;
        if (depth != nullptr)
            TakePendingActions(*depth, setup.depthLoadAction, setup.depthStoreAction);
        setup.mipLevel = mipLevel;
        setup.cubemapFace = cubeFace;
        setup.depthSlice = depthSlice;
        setup.flags = flags;

        for (int32_t i = 0; i < colorCount; ++i)
            CheckMemoryless(colors[i], setup.colorLoadAction[i], setup.colorStoreAction[i],
                            "Ignoring color surface load action as it is memoryless",
                            "Ignoring color surface store action as it is memoryless");
        CheckMemoryless(depth, setup.depthLoadAction, setup.depthStoreAction,
                        "Ignoring depth surface load action as it is memoryless",
                        "Ignoring depth surface store action as it is memoryless");
        // By now the surfaces have already given up their one-shot actions, whatever the
        // validation makes of the set-up.
        ValidateSetRenderTargets(device, setup);
    }
}
