// Draw-time state of the Metal device: blend, raster, depth and stencil
// states are recorded when set and applied at the next draw, through the
// cached pipeline and depth-stencil objects and only the encoder commands
// whose state changed since the last draw on the encoder.

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClearShader.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // Orders format keys by their raw bytes. Padding and unused colour slots take part in the
    // comparison, so a key must be zeroed before it is filled, as UpdateRenderTargetFormatIndex
    // does; otherwise equal formats could get two entries.
    struct FormatsLess
    {
        bool operator()(const metal::RenderTargetFormats& a, const metal::RenderTargetFormats& b) const
        {
            return std::memcmp(&a, &b, sizeof(a)) < 0;
        }
    };

    // Engine compare functions 0 to 8 as Metal's, and mirrored for the
    // reversed depth of Metal.
    constexpr uint32_t kCompareFunctions[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    // Less and greater trade places, as do their or-equal forms, while never, equal, not equal and
    // always stay. Function 2 is Metal's 1 (less) in the table above and 4 (greater) here.
    constexpr uint32_t kReversedDepthCompare[9] = {7, 0, 4, 2, 6, 1, 5, 3, 7};

    // A function outside 0 to 8 falls back to 7, Metal's always, so the table is not read past its
    // end.
    uint32_t CompareOf(const uint32_t (&table)[9], uint8_t function)
    {
        return function < 9 ? table[function] : 7;
    }

    // Formats 255 and 260 stand in this list and in the stencil one, so one combined texture
    // counts as both.
    bool IsDepthPixelFormat(uint32_t format)
    {
        return format == 250 || format == 252 || format == 255 || format == 260;
    }

    bool IsStencilPixelFormat(uint32_t format)
    {
        return format == 253 || format == 255 || format == 260 || format == 261 || format == 262;
    }

    // Bit of a surface's flags. ApplyDrawState treats a depth surface that carries it as having
    // neither depth nor stencil.
    constexpr uint32_t kDummySurface = 0x40;

    // The compare function goes through the unmirrored table, because reversed depth does not
    // touch stencil values. The operations are handed on without conversion, and both faces share
    // the state's read and write masks.
    mtl::StencilDescriptor StencilFace(const GfxStencilState& s, uint8_t function, uint8_t fail, uint8_t depthFail, uint8_t pass)
    {
        mtl::StencilDescriptor d;
        d.stencilCompareFunction = CompareOf(kCompareFunctions, function);
        d.stencilFailureOperation = fail;
        d.depthFailureOperation = depthFail;
        d.depthStencilPassOperation = pass;
        d.readMask = s.readMask;
        d.writeMask = s.writeMask;
        return d;
    }

    // Builds the object for a key made of two state pointers and three flags. The states are read
    // through those pointers, so they must still be alive here. Without a depth state the test
    // passes always and writes nothing.
    mtl::DepthStencilState* CreateDepthStencilState(const MetalDepthStencilKey& key)
    {
        const GfxDepthState* depth = reinterpret_cast<const GfxDepthState*>(key.depth);
        const GfxStencilState* stencil = reinterpret_cast<const GfxStencilState*>(key.stencil);
        const bool hasDepth = key.flags[0] != 0, hasStencil = key.flags[1] != 0, swapFaces = key.flags[2] != 0;
        mtl::DepthStencilDescriptor d;
        if (stencil != nullptr && hasStencil)
        {
            // Function 0 leaves this face without a stencil descriptor instead of being looked up
            // in the table.
            if (stencil->stencilFuncFront != 0)
            {
                d.hasFrontFaceStencil = true;
                d.frontFaceStencil = StencilFace(*stencil, stencil->stencilFuncFront, stencil->stencilFailOpFront,
                                                 stencil->stencilZFailOpFront, stencil->stencilPassOpFront);
            }
            if (stencil->stencilFuncBack != 0)
            {
                d.hasBackFaceStencil = true;
                d.backFaceStencil = StencilFace(*stencil, stencil->stencilFuncBack, stencil->stencilFailOpBack,
                                                stencil->stencilZFailOpBack, stencil->stencilPassOpBack);
            }
        }
        d.depthCompareFunction = depth != nullptr ? CompareOf(kReversedDepthCompare, depth->depthFunc) : 7;
        d.depthWriteEnabled = depth != nullptr && depth->depthWrite != 0 && hasDepth;
        // The descriptors and their presence flags must swap together: if only the front face has
        // a test, afterwards only the back face has it.
        if (swapFaces)
        {
            std::swap(d.frontFaceStencil, d.backFaceStencil);
            std::swap(d.hasFrontFaceStencil, d.hasBackFaceStencil);
        }
        d.label = "DepthState";
        return GetMetalDeviceObject()->newDepthStencilStateWithDescriptor(d);
    }
}

// Gives each distinct set of target formats a small index that pipeline keys can carry. An entry's
// index is its position in keys, so the map and the vector must grow together.
struct MetalRenderTargetFormatMap
{
    std::map<metal::RenderTargetFormats, int16_t, FormatsLess> indices;
    std::vector<metal::RenderTargetFormats> keys;
};

// Must run before the first render pass or draw, since the format lookups below use m_FormatMap
// without a null check.
void GfxDeviceMetalBase::CreateDrawLayer()
{
    m_FormatMap = NewGfxDeviceObject<MetalRenderTargetFormatMap>();
    m_Declarations = NewGfxDeviceObject<VertexDeclarationCacheMetal>();
}

void GfxDeviceMetalBase::DestroyDrawLayer()
{
    ReleaseClearShader();
    ReleaseMetalFinalBlit();
    DeleteGfxDeviceObject(m_Declarations);
    DeleteGfxDeviceObject(m_FormatMap);
}

void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    // Part of the pipeline key, compared at every draw: no dirty flag.
    m_BlendState = reinterpret_cast<const GfxBlendState*>(state);
}

// States are compared by address, so editing the current state object in place would not be
// noticed. The dirty flag makes the next ApplyDrawState send the raster commands again.
void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    const GfxRasterState* raster = reinterpret_cast<const GfxRasterState*>(state);
    if (raster == m_RasterState)
        return;
    m_RasterState = raster;
    m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    const GfxDepthState* depth = reinterpret_cast<const GfxDepthState*>(state);
    if (depth == m_DepthState)
        return;
    m_DepthState = depth;
    m_DepthStencilDirty = true;
}

// The reference value is not part of the depth-stencil object, but ApplyDrawState sends it in the
// same block, so a change of either one sets the same flag.
void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const GfxStencilState* stencil = reinterpret_cast<const GfxStencilState*>(state);
    if (stencil == m_StencilState && (uint32_t)stencilRef == m_StencilRef)
        return;
    m_StencilState = stencil;
    m_StencilRef = (uint32_t)stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool invert)
{
    if (invert == GetInvertProjectionFlag())
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
    // Winding and the stencil faces follow the projection.
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Combines with the inverted projection in ApplyDrawState: either one alone turns the front-facing
// winding, both together cancel out.
void GfxDeviceMetalBase::SetFlipWinding(bool flip)
{
    if ((m_FlipWinding != 0) == flip)
        return;
    m_FlipWinding = flip ? 1 : 0;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Looks the key up in the device's cache and builds the state through the callback when it has to
// be inserted. The downcast requires this object to be a GfxDeviceMetal.
mtl::DepthStencilState* GfxDeviceMetalBase::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    MetalDepthStencilCache& cache = static_cast<GfxDeviceMetal*>(this)->GetDepthStencilCache();
    return cache.cache.FindOrInsert(key, [&key] { return CreateDepthStencilState(key); });
}

// Turns the formats of the current target setup into a key and stores its index, adding an entry
// for a new combination. It must run again when the setup's textures change, because pipelines are
// chosen by this index.
void GfxDeviceMetalBase::UpdateRenderTargetFormatIndex()
{
    const RenderTargetSetup& setup = m_Command.setup;
    metal::RenderTargetFormats key;
    std::memset(&key, 0, sizeof(key));
    const uint32_t count = std::min<uint32_t>(setup.colorCount, 8);
    key.colorCount = (uint8_t)count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderSurfaceMetal* color = static_cast<const RenderSurfaceMetal*>(setup.color[i]);
        const mtl::Texture* texture = color != nullptr ? SurfaceTexture(*color) : nullptr;
        // An unset colour slot keeps its place with format 0, so the attachments after it keep
        // their numbers.
        key.colors[i] = texture != nullptr ? (uint16_t)texture->pixelFormat() : 0;
    }
    if (const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(setup.depth))
    {
        if (depth->texture != nullptr && IsDepthPixelFormat(depth->texture->pixelFormat()))
            key.depth = (uint16_t)depth->texture->pixelFormat();
        // Stencil may live in a texture of its own or together with depth; without a separate
        // texture the depth texture's format is tested.
        const mtl::Texture* stencil = depth->stencilTexture != nullptr ? depth->stencilTexture : depth->texture;
        if (stencil != nullptr && IsStencilPixelFormat(stencil->pixelFormat()))
            key.stencil = (uint16_t)stencil->pixelFormat();
    }
    const RenderSurfaceMetal* first = count > 0 ? static_cast<const RenderSurfaceMetal*>(setup.color[0]) : nullptr;
    // The first colour target decides the sample count, and a count below 1 is raised to 1.
    key.sampleCount = first != nullptr ? (uint8_t)std::max<int32_t>(first->samples, 1) : 1;
    if (first != nullptr && (first->resolveUsage & kResolveUsageKeepMSAA) != 0 && !GetGraphicsCaps().metal.hasMemorylessAndStoreAndResolve)
        key.sampleCount = 1;
    auto found = m_FormatMap->indices.find(key);
    if (found == m_FormatMap->indices.end())
    {
        // The size is read before the push, so the new key's index is the position it is about to
        // take: 0 for the first, 1 for the second.
        found = m_FormatMap->indices.emplace(key, (int16_t)m_FormatMap->keys.size()).first;
        m_FormatMap->keys.push_back(key);
    }
    m_Command.renderTargetFormatIndex = found->second;
}

const metal::RenderTargetFormats& GfxDeviceMetalBase::GetRenderTargetFormats(int32_t index) const
{
    return m_FormatMap->keys[(size_t)index];
}

int32_t GfxDeviceMetalBase::GetRenderTargetFormatCount() const
{
    return (int32_t)m_FormatMap->keys.size();
}

// Prepares the encoder for a draw: chooses the pipeline from programs, blend state, vertex layout
// and target formats, then sends the state that changed. On false there is no pipeline or no
// encoder, and the caller must not draw. On true the key is filled and m_Command.renderEncoder is
// not null.
bool GfxDeviceMetalBase::ApplyDrawState(VertexDeclaration* declaration, const GfxVertexStream* streams, int32_t streamCount,
                                        bool callBeforeDraw, metal::PipeKey& key)
{
    bool hasDepth = false, hasStencil = false;
    if (const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_Command.setup.depth))
    {
        if ((depth->flags & kDummySurface) == 0)
        {
            hasDepth = depth->texture != nullptr && IsDepthPixelFormat(depth->texture->pixelFormat());
            const mtl::Texture* stencil = depth->stencilTexture != nullptr ? depth->stencilTexture : depth->texture;
            hasStencil = stencil != nullptr && IsStencilPixelFormat(stencil->pixelFormat());
        }
    }

    // The pass decides the target formats: begin it before the key is made.
    if (!m_Command.inRenderPass || m_Command.renderTargetFormatIndex < 0)
        EnsureRenderPass();

    // Programs are indexed by stage: 1 is vertex and 2 is fragment, as in the buffer bindings.
    GpuProgramMetal* vertex = m_Programs[1];
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = vertex;
    key.fragmentProgram = m_Programs[2];
    key.declaration = declaration != nullptr ? AsMetalDeclaration(declaration) : nullptr;
    key.blend = m_BlendState;
    key.fragmentRemapKey = m_AttachmentRemap;
    key.renderTargetFormatIndex = (uint16_t)std::max<int16_t>(m_Command.renderTargetFormatIndex, 0);
    // Vertex streams take the buffer slots after the program's parameter buffers: with 3 parameter
    // buffers the streams start at slot 3. The draws bind their streams from this same number.
    key.firstVertexBuffer = vertex != nullptr ? vertex->parameterBufferCount : 0;
    key.tessellation = vertex != nullptr && vertex->patchType != 0 ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The key holds four streams. One past streamCount or without a buffer gets the not-bound
        // mark; a bound one gives its stride, capped at 254 to fit the byte.
        const bool bound = streams != nullptr && i < streamCount && streams[i].buffer != nullptr;
        key.streamStrides[i] = bound ? (uint8_t)std::min<uint32_t>(streams[i].stride, 254) : metal::kStreamNotBound;
    }

    mtl::RenderPipelineState* pipeline = vertex != nullptr ? vertex->GetPipelineState(key) : nullptr;
    if (pipeline == nullptr)
        return false;
    // DrawBuffersBatch passes false because it makes this call once itself, ahead of its draws.
    if (callBeforeDraw)
        BeforeDrawCall();
    // Read only after BeforeDrawCall, which ensures the render pass and so may change the encoder.
    mtl::RenderCommandEncoder* encoder = m_Command.renderEncoder;
    if (encoder == nullptr)
        return false;
    if (pipeline != m_LastPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey dsKey;
        std::memset(&dsKey, 0, sizeof(dsKey));
        dsKey.depth = reinterpret_cast<const DeviceDepthState*>(m_DepthState);
        dsKey.stencil = reinterpret_cast<const DeviceStencilState*>(m_StencilState);
        dsKey.flags[0] = hasDepth ? 1 : 0;
        dsKey.flags[1] = hasStencil ? 1 : 0;
        // The faces swap only on devices whose caps ask for it, and only while the projection is
        // inverted, which is why SetInvertProjectionMatrix marks this state dirty.
        dsKey.flags[2] = GetGraphicsCaps().metal.swapStencilFacesWithFlippedWinding && GetInvertProjectionFlag() ? 1 : 0;
        if (hasDepth)
        {
            if (mtl::DepthStencilState* state = GetDepthStencilState(dsKey))
                encoder->setDepthStencilState(state);
        }
        encoder->setStencilReferenceValue(m_StencilRef);
    }
    // Without a raster state the flag stays set, so the commands go out with the first draw that
    // has one.
    if (m_RasterState != nullptr && m_RasterDirty)
    {
        m_RasterDirty = false;
        const GfxRenderStateValues& state = GetRenderState();
        // A forced cull mode of -1 means none is forced and the raster state's own applies. A
        // result outside 0 to 2 turns culling off below.
        const int32_t cull = state.forceCullMode != -1 ? state.forceCullMode : m_RasterState->cullMode;
        encoder->setCullMode(cull >= 0 && cull <= 2 ? (uint32_t)cull : 0);
        // Each of the three switches turns the winding once. An inverted projection alone gives 1,
        // counter-clockwise; adding the flip brings it back to 0, clockwise.
        const bool flipped = state.invertProjectionMatrix != (m_FlipWinding != 0);
        encoder->setFrontFacingWinding(flipped != state.userBackfaceMode ? 1 : 0);
        // Both biases are negated for the reversed depth: a bias of -1 goes out as 1, which raises
        // the depth and so moves the surface nearer.
        encoder->setDepthBias(-((float)m_RasterState->depthBias + state.globalDepthBias),
                              -(m_RasterState->slopeScaledDepthBias + state.globalSlopeDepthBias), 0.0f);
        if (GetMetalDeviceObject()->respondsToSelector("setDepthClipMode:"))
            encoder->setDepthClipMode(m_RasterState->depthClip == 0 ? 1 : 0);
        // The fill mode is sent only within this block, so a change of m_FillMode needs
        // m_RasterDirty set to take effect.
        encoder->setTriangleFillMode(m_FillMode);
    }
    return true;
}

// Brings what the bound programs read up to date before a draw: built-in matrices, stereo,
// random-write targets and constant buffers. The matrices are written first, so that BindAll
// further down binds buffers with current contents.
void GfxDeviceMetalBase::BeforeDrawCall()
{
    const Matrix4x4f& world = GetWorldMatrix();
    GetWorldViewMatrix();
    EnsureRenderPass();

    // The built-in matrices the bound programs use, into their constant buffers.
    const uint32_t changed = GetMatricesChangedFlags();
    const BuiltinShaderParamValues& values = GetBuiltinParamValues();
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    Matrix4x4f inverseWorld;
    bool inverted = false;
    for (int32_t slot = 0; slot < kGpuProgramBuiltinMatrixCount; ++slot)
    {
        // Slots 0 and 1, the world matrix and its inverse, are written for each draw. The view and
        // projection slots are written only after a change, and the combined matrix after a change
        // of either.
        if (slot >= 2 && changed == 0)
            break;
        if ((slot == 2 || slot == 3) && (changed & kMatrixChangedView) == 0)
            continue;
        if (slot == 4 && (changed & kMatrixChangedProjection) == 0)
            continue;
        for (int32_t stage = 1; stage <= 2; ++stage)
        {
            const GpuProgramParameters* parameters = m_ProgramParameters[stage];
            if (parameters == nullptr || m_Programs[stage] == nullptr)
                continue;
            const GpuProgramParameters::BuiltinMatrixSlot& entry = parameters->builtinMatrices[slot];
            // A negative offset means that the program does not use this matrix.
            if (entry.offset < 0)
                continue;
            const int32_t record = pool.FindBuffer(entry.bufferKey);
            if (record < 0)
                continue;
            const Matrix4x4f* matrix = nullptr;
            switch (slot)
            {
                case 0: matrix = &world; break;
                case 1:
                    // Inverted at most once per call, and only when a program uses it, even if
                    // both stages do.
                    if (!inverted)
                        InvertMatrix4x4Full(world, inverseWorld);
                    inverted = true;
                    matrix = &inverseWorld;
                    break;
                case 2: matrix = &values.matrices[kShaderMatView]; break;
                case 3: matrix = &values.matrices[kShaderMatInvView]; break;
                case 4: matrix = &values.matrices[kShaderMatProj]; break;
                default: matrix = &values.matrices[kShaderMatViewProj]; break;
            }
            pool.WriteData(record, (uint32_t)entry.offset, matrix->GetPtr(), 64);
        }
    }
    // Cleared only after the loop, so that both stages see the same flags.
    if (changed != 0)
        ClearMatricesChangedFlags();
    GetStereo().BeginStereoDraw();

    // Random-write targets reach the fragment stage: a texture as a
    // fragment texture, else a compute buffer the draw then writes.
    TextureStateMetal* textures = GetMetalTextureState();
    // m_RandomWriteCount works as the highest index here, since the loop includes it: 0 covers one
    // target, and a negative value none.
    for (int32_t i = 0; i <= m_RandomWriteCount && i < kRandomWriteTargets; ++i)
    {
        if (m_RandomWriteTextures[i].m_ID != 0)
        {
            if (textures != nullptr)
                textures->SetTexture(2, i, -1, -1, m_RandomWriteTextures[i]);
        }
        else if (m_RandomWriteBuffers[i] != 0)
            BindComputeBufferById((uint32_t)m_RandomWriteBuffers[i], i, 2, true);
    }
    if (textures != nullptr && m_RandomWriteCount >= 0 && m_Command.renderEncoder != nullptr)
        textures->ApplyStage(2, 2, m_Command.renderEncoder, TextureStateMetal::kSinceApply);
    pool.BindAll(*this);
    pool.BindPerDrawBlock(*this);
    // Comes last because the random-write buffers above may only be staged so far; this sends them
    // to the encoder.
    FlushBufferBindings(1, 2);
}

// ---------------------------------------------------------------------------
// Constant buffers by id: the key is the name index with the size above it.

void GfxDeviceMetalBase::UpdateConstantBuffer(uint32_t bufferId, const void* data, int32_t size)
{
    // Without data the call only announces the buffer, which the programs'
    // binding registers on its own.
    if (data == nullptr || size <= 0)
        return;
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    // The size is part of the id, so data of another size looks for another buffer, even under the
    // same name index.
    pool.WriteData(pool.FindBuffer(MetalConstantBufferPool::MakeBufferId((int32_t)bufferId, (uint32_t)size)), 0, data, (uint32_t)size);
}

// Finds each buffer by its name index alone, because the size in its id is the very thing that
// changes. Negative sizes are skipped, and the search stops at the first matching record.
void GfxDeviceMetalBase::ResizeConstantBuffers(const uint32_t* bufferIds, const int32_t* sizes, int32_t count, uint32_t)
{
    if (bufferIds == nullptr || sizes == nullptr)
        return;
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    for (int32_t i = 0; i < count; ++i)
    {
        if (sizes[i] < 0)
            continue;
        for (int32_t r = 0; r < pool.GetRecordCount(); ++r)
        {
            // The cast below keeps the low 32 bits, the name index, and drops the size above it.
            const uint64_t id = pool.GetRecord(r).id;
            if ((uint32_t)id != bufferIds[i])
                continue;
            const uint32_t size = (uint32_t)sizes[i];
            pool.UpdateSizes(&id, &size, 1);
            break;
        }
    }
}
