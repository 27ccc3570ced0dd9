/*
 * Draws clears and texture copies with small built-in shaders. DrawClearQuad compiles its programs
 * on first use and draws a quad through the device's normal state path, so the caller's state is
 * saved and put back around it. The final blit instead opens its own pass and talks to the encoder
 * directly, then invalidates the device's cached state. Prepare must select the target and
 * pipeline before BlitTexture or BlitTextureId draws; DrawMetalTextureCopy does both for copies
 * between textures.
 */
#include "Runtime/GfxDevice/metal/MetalClearShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Attributes 0 and 3 and the 128-byte VGlobals block are described again by hand in
    // CreateClearShader; a change here has to be made there too.
    const char kClearShaderSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct VGlobals
{
    float4 gxlscc_mtx4x4vezoz_ObjectToWorld[4];
    float4 gxlscc_mtx4x4vezoz_MatrixVP[4];
};
struct Mtl_VertexIn
{
    float4 POSITION0 [[attribute(0)]];
    half4 COLOR0 [[attribute(3)]];
};
struct Mtl_VertexOut
{
    float4 mtl_Position [[position]];
    half4 COLOR0 [[user(COLOR0)]];
};
vertex Mtl_VertexOut mtlClearVertexShader(Mtl_VertexIn input [[stage_in]], constant VGlobals& globals [[buffer(0)]])
{
    Mtl_VertexOut output;
    float4x4 world = float4x4(globals.gxlscc_mtx4x4vezoz_ObjectToWorld[0], globals.gxlscc_mtx4x4vezoz_ObjectToWorld[1],
                              globals.gxlscc_mtx4x4vezoz_ObjectToWorld[2], globals.gxlscc_mtx4x4vezoz_ObjectToWorld[3]);
    float4x4 vp = float4x4(globals.gxlscc_mtx4x4vezoz_MatrixVP[0], globals.gxlscc_mtx4x4vezoz_MatrixVP[1],
                           globals.gxlscc_mtx4x4vezoz_MatrixVP[2], globals.gxlscc_mtx4x4vezoz_MatrixVP[3]);
    output.mtl_Position = vp * (world * input.POSITION0);
    output.COLOR0 = input.COLOR0;
    return output;
}
struct Mtl_FragmentIn
{
    half4 COLOR0 [[user(COLOR0)]];
};
fragment half4 mtlClearFragmentShader(Mtl_FragmentIn input [[stage_in]])
{
    return input.COLOR0;
}
)";

    // One float4 carries both inputs: xy is the clip-space position and zw the texture coordinate.
    const char kFinalBlitSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct InputVertex
{
    float4 position [[attribute(0)]];
};
struct OutputVertex
{
    float4 position [[position]];
    float2 uv;
};
vertex OutputVertex vprog(InputVertex input [[stage_in]])
{
    OutputVertex output;
    output.position = float4(input.position.xy, 0.0, 1.0);
    output.uv = input.position.zw;
    return output;
}
constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);
fragment half4 fshader(OutputVertex input [[stage_in]], texture2d<half> tex [[texture(0)]])
{
    return tex.sample(blit_tex_sampler, input.uv);
}
)";

    // Each row of four is x, y, u, v. The top-left corner (-1, 1) samples (0, 0), because Metal
    // textures start at the top; the indices form two triangles sharing the edge between corners 2
    // and 0.
    const float kBlitVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    const uint16_t kBlitIndices[6] = {0, 1, 2, 2, 3, 0};

    // The clear quad's vertices: position and colour.
    struct ClearVertex
    {
        // Three floats put the colour at byte 12 and make the vertex 28 bytes, which the layout in
        // CreateClearShader and the stream stride depend on.
        float position[3];
        float color[4];
    };

    MetalFinalBlit* s_PresentBlit = nullptr;
}

// Returns the largest centred rectangle with the source's proportions. A 1920x1080 source in a
// 1000x1000 target gets height 1080 * 1000 / 1920 = 562 and y = (1000 - 562) / 2 = 219.
RectInt MetalLetterboxRect(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight)
{
    RectInt rect(0, 0, (int32_t)targetWidth, (int32_t)targetHeight);
    // An empty source has no proportions and would divide by zero below, so it gets the whole
    // target.
    if (sourceWidth == 0 || sourceHeight == 0)
        return rect;
    const uint64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
    // Compares the proportions by cross-multiplying, in 64 bits because the products can exceed
    // 32. A 1000x1000 source in 1920x1080 comes here: width 1080, x = 420. Equal proportions take
    // the other branch and fill the target.
    if (sw * th < sh * tw)
    {
        rect.width = (int32_t)(sw * th / sh);
        rect.x = (int32_t)((tw - (uint64_t)rect.width) / 2);
    }
    else
    {
        rect.height = (int32_t)(sh * tw / sw);
        rect.y = (int32_t)((th - (uint64_t)rect.height) / 2);
    }
    return rect;
}

// Mode 1 ignores data and allocates the length only; mode 2 asks for write-combined memory, which
// is slow for the CPU to read back. The caller owns the returned buffer and must release it.
mtl::Buffer* CreateMetalBuffer(const void* data, size_t length, int32_t mode)
{
    mtl::Device* device = GetMetalDeviceObject();
    if (device == nullptr)
        return nullptr;
    const mtl::ResourceOptions options = mode == 2 ? (mtl::ResourceOptions)mtl::ResourceCPUCacheModeWriteCombined : 0u;
    if (data != nullptr && mode != 1)
        return device->newBufferWithBytes(data, length, options);
    return device->newBufferWithLength(length, options);
}

// ---------------------------------------------------------------------------
// The clear shader.

bool GfxDeviceMetalBase::CreateClearShader()
{
    // A failed compile is remembered too, so later clears do not compile again until
    // ReleaseClearShader resets the flag.
    if (m_ClearShaderTried)
        return m_ClearShader != nullptr && m_ClearShader->vertex != nullptr;
    m_ClearShaderTried = true;
    MetalClearShader* clear = NewGfxDeviceObject<MetalClearShader>();
    m_ClearShader = clear;
    // A program that does not compile is left out.
    auto make = [](int32_t stage, const char* entry) -> GpuProgramMetal* {
        GpuProgramMetal* program = new GpuProgramMetal();
        if (program->CreateFromSource(stage, kClearShaderSource, sizeof(kClearShaderSource), entry)) // with its terminating zero
        {
            program->SetLabel("Hidden/InternalClearMetal");
            return program;
        }
        delete program;
        return nullptr;
    };
    clear->vertex = make(1, "mtlClearVertexShader");
    clear->fragment = make(2, "mtlClearFragmentShader");

    GpuProgramParameters& p = clear->vertexParameters;
    // Two matrices of 16 floats make 128 bytes: object-to-world at 0 and view-projection at 64, in
    // the order of VGlobals.
    const int32_t buffer = p.AddConstantBuffer("VGlobals", 128, 0);
    p.AddMatrixParameter("vezoz_ObjectToWorld", 0, 0, 0, 4, 4, buffer, -1);
    p.AddMatrixParameter("vezoz_MatrixVP", 64, 0, 0, 4, 4, buffer, -1);
    FinishGpuProgramParameters(p);
    FinishGpuProgramParameters(clear->fragmentParameters);
    if (clear->vertex != nullptr)
    {
        // 9 is binary 1001, channels 0 and 3: the two the shader reads and the only ones mapped
        // below. The rest of the table stays at -1.
        clear->vertex->inputChannelMask = 9;
        for (int32_t& attribute : clear->vertex->m_ChannelTable)
            attribute = -1;
        clear->vertex->m_ChannelTable[0] = 0;
        clear->vertex->m_ChannelTable[3] = 3;
        clear->vertex->parameterBufferCount = 1;
    }
    // Position and colour, both 32-bit floats (format 0).
    MetalVertexLayout layout = {};
    // Offsets 0 and 12 with 3 and 4 components mirror ClearVertex.
    layout.channels[0] = MetalVertexChannel{0, 0, 0, 3};
    layout.channels[3] = MetalVertexChannel{0, 12, 0, 4};
    clear->declaration = m_Declarations->CreateVertexDeclaration(AsChannelsInfo(layout));
    // Reports on the vertex program only; DrawClearQuad tests the fragment program itself.
    return clear->vertex != nullptr;
}

void GfxDeviceMetalBase::ReleaseClearShader()
{
    if (m_ClearShader == nullptr)
        return;
    delete m_ClearShader->vertex;
    delete m_ClearShader->fragment;
    DeleteGfxDeviceObject(m_ClearShader);
    // Lets the next CreateClearShader compile afresh.
    m_ClearShaderTried = false;
}

void GfxDeviceMetalBase::DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth)
{
    // The quad is drawn with the device's current targets, whereas the fallback has to end the
    // pass and start another.
    if (CreateClearShader() && m_ClearShader->fragment != nullptr)
    {
        ClearWithShader(clearFlags, color, stencil, depth);
        return;
    }
    // Without the clear programs: a new pass whose load actions clear.
    EndCurrentRenderPass(true);
    StartRenderPass(clearFlags, color, stencil, depth);
}

// Binds its own programs, states and matrices, draws six vertices, then restores what it replaced.
// The restore also runs when no vertices could be allocated or the draw state was refused.
void GfxDeviceMetalBase::ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, uint32_t, float)
{
    const MetalClearShader& clear = *m_ClearShader;
    const GfxBlendState* savedBlend = m_BlendState;
    const GfxRasterState* savedRaster = m_RasterState;
    const GfxDepthState* savedDepth = m_DepthState;
    const GfxStencilState* savedStencil = m_StencilState;
    const uint32_t savedRef = m_StencilRef;
    MetalConstantBufferPool::SavedSet sets[MetalConstantBufferPool::kBlockCount];
    // Taken before the clear programs are bound and restored after the caller's are back, so
    // constants already set for those programs are not lost.
    m_Command.constantBuffers.SaveSets(sets);
    // Indexed by stage, 1 for vertex and 2 for fragment, the same numbers CreateClearShader
    // compiles with; slot 0 is unused.
    GpuProgram* savedPrograms[3] = {nullptr, m_Programs[1], m_Programs[2]};
    const GpuProgramParameters* savedParameters[3] = {nullptr, m_ProgramParameters[1], m_ProgramParameters[2]};
    GpuProgram* programs[3] = {nullptr, clear.vertex, clear.fragment};
    const GpuProgramParameters* parameters[3] = {nullptr, &clear.vertexParameters, &clear.fragmentParameters};
    SetShadersThreadable(programs, parameters, nullptr);

    GfxBlendState blend;
    // Bit 1 of the flags selects colour, 2 depth and 4 stencil. Flags 6 keep the write mask at 0,
    // so the quad still updates depth and stencil without touching colour.
    if ((clearFlags & 1) == 0)
        blend.renderTargets[0].writeMask = 0;
    GfxDepthState depthState;
    depthState.depthFunc = 8;
    depthState.depthWrite = (clearFlags & 2) != 0 ? 1 : 0;
    GfxStencilState stencilState;
    stencilState.readMask = 0xFF;
    stencilState.writeMask = 0xFF;
    stencilState.stencilFuncFront = 8;
    stencilState.stencilFuncBack = 8;
    if ((clearFlags & 4) != 0)
    {
        stencilState.stencilEnable = 1;
        stencilState.stencilPassOpFront = 1;
        stencilState.stencilPassOpBack = 1;
    }
    GfxRasterState raster;
    raster.cullMode = 0;
    SetBlendState(CreateBlendState(&blend));
    SetDepthState(CreateDepthState(&depthState));
    SetStencilState(CreateStencilState(&stencilState), 0);
    SetRasterState(CreateRasterState(&raster));

    // In wireframe the quad would cover only its edges, so the mode is switched off for the draw.
    const bool wireframe = GetWireframe();
    SetWireframe(false);
    {
        // The braces end this object straight after the draw, before the caller's programs and
        // states are put back.
        SavedDeviceMatrices savedMatrices(*this);
        LoadOrthoProjection(*this, -1.0f, 100.0f);
        SetWorldMatrix(Matrix4x4f::identity);
        SetViewMatrix(Matrix4x4f::identity);

        // The quad as two triangles, at the far end of the projection.
        MetalScratchRef memory;
        // The cast requires this object to be a GfxDeviceMetal. Six vertices of 28 bytes take 168
        // bytes of frame scratch.
        ClearVertex* vertices = reinterpret_cast<ClearVertex*>(
            static_cast<GfxDeviceMetal*>(this)->GetFrameScratch().Allocate(6 * sizeof(ClearVertex), &memory, 16));
        if (vertices != nullptr)
        {
            const float corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int32_t i = 0; i < 6; ++i)
                vertices[i] = ClearVertex{{corners[i][0], corners[i][1], -100.0f}, {color.r, color.g, color.b, color.a}};
            // A record on the stack can stand in for a GfxBuffer because draws read only this
            // leading part of one. It has to live until DrawBuffersImpl returns.
            MetalBufferRecord record;
            record.buffer = memory.buffer;
            record.scratchOffset = memory.offset;
            GfxVertexStream stream;
            stream.buffer = reinterpret_cast<GfxBuffer*>(&record);
            stream.stride = sizeof(ClearVertex);
            GfxDrawRange range;
            range.vertexCount = 6;
            metal::PipeKey key;
            // Fills in the key that the draw uses; if the state cannot be applied, nothing is
            // drawn.
            if (ApplyDrawState(clear.declaration, &stream, 1, true, key))
                DrawBuffersImpl(key, nullptr, &stream, 1, &range, 1, 0);
        }
    }
    SetWireframe(wireframe);

    SetShadersThreadable(savedPrograms, savedParameters, nullptr);
    m_Command.constantBuffers.RestoreSets(sets);
    SetBlendState(reinterpret_cast<const DeviceBlendState*>(savedBlend));
    SetDepthState(reinterpret_cast<const DeviceDepthState*>(savedDepth));
    SetStencilState(reinterpret_cast<const DeviceStencilState*>(savedStencil), (int32_t)savedRef);
    SetRasterState(reinterpret_cast<const DeviceRasterState*>(savedRaster));
}

// ---------------------------------------------------------------------------
// The final blit.

MetalFinalBlit& GetMetalFinalBlit()
{
    // Created once and kept: ReleaseMetalFinalBlit empties the object without deleting it, so
    // references handed out earlier remain valid.
    if (s_PresentBlit == nullptr)
        s_PresentBlit = new MetalFinalBlit();
    return *s_PresentBlit;
}

void ReleaseMetalFinalBlit()
{
    if (s_PresentBlit != nullptr)
        s_PresentBlit->Release();
}

void MetalFinalBlit::Release()
{
    metal::Release(m_Vertex);
    metal::Release(m_Fragment);
    metal::Release(m_Vertices);
    metal::Release(m_Indices);
    metal::Release(m_Pipeline);
    m_PipelineFormat = 0;
    // Only forgotten, not released, because Prepare stores the target without taking a reference.
    m_Target = nullptr;
    m_Compiled = false;
}

// Has to precede a blit to a new target. The target is borrowed and must stay alive until that
// blit is encoded.
bool MetalFinalBlit::Prepare(mtl::Texture* target)
{
    mtl::Device* device = GetMetalDeviceObject();
    if (device == nullptr || target == nullptr)
        return false;
    if (!m_Compiled)
    {
        // Set before compiling, so a source that fails is not compiled again until Release.
        m_Compiled = true;
        mtl::Error* error = nullptr;
        mtl::Library* library = device->newLibraryWithSource(std::string(kFinalBlitSource, sizeof(kFinalBlitSource)), nullptr, &error);
        if (library != nullptr)
        {
            m_Vertex = library->newFunctionWithName("vprog");
            m_Fragment = library->newFunctionWithName("fshader");
            library->release();
        }
        m_Vertices = CreateMetalBuffer(kBlitVertices, sizeof(kBlitVertices), 0);
        m_Indices = CreateMetalBuffer(kBlitIndices, sizeof(kBlitIndices), 0);
    }
    // A pipeline is tied to its colour attachment's pixel format. Only one is kept, so a target of
    // another format replaces it; a pipeline that failed to build is tried again on the next call.
    if (m_Pipeline == nullptr || m_PipelineFormat != target->pixelFormat())
    {
        metal::Release(m_Pipeline);
        mtl::RenderPipelineDescriptor d;
        d.depthAttachmentPixelFormat = 0;
        d.stencilAttachmentPixelFormat = 0;
        d.sampleCount = 1;
        d.colorAttachments[0].pixelFormat = target->pixelFormat();
        d.colorAttachments[0].blendingEnabled = false;
        d.vertexFunction = m_Vertex;
        d.fragmentFunction = m_Fragment;
        d.hasVertexDescriptor = true;
        d.vertexDescriptor.attributes[0].format = 31;
        d.vertexDescriptor.attributes[0].offset = 0;
        d.vertexDescriptor.attributes[0].bufferIndex = 0;
        // Sixteen bytes is one row of kBlitVertices, four floats.
        d.vertexDescriptor.layouts[0].stride = 16;
        d.vertexDescriptor.layouts[0].stepFunction = 1;
        d.vertexDescriptor.layouts[0].stepRate = 1;
        d.label = "Final Blit";
        mtl::Error* error = nullptr;
        m_Pipeline = device->newRenderPipelineStateWithDescriptor(d, &error);
        m_PipelineFormat = target->pixelFormat();
        if (error != nullptr)
            PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
    }
    m_Target = target;
    // True does not promise a pipeline; BlitTexture checks for that itself.
    return m_Vertex != nullptr;
}

void MetalFinalBlit::BlitTextureId(GfxDeviceMetalBase& device, TextureID texture, bool letterbox)
{
    // The texture records answer with the record's second texture when set.
    if (mtl::Texture* source = device.GetTextureForID(texture))
        BlitTexture(device, source, 0, 0, 0, 0, letterbox);
}

void MetalFinalBlit::BlitTexture(GfxDeviceMetalBase& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                 uint32_t targetSlice, uint32_t targetLevel, bool letterbox)
{
    if (source == nullptr || m_Target == nullptr || m_Pipeline == nullptr)
        return;
    mtl::Texture* view = nullptr;
    // The shader samples a plain 2D texture from its first level. For slice 2, level 1 of an
    // array, a 2D view of just that slice and level is made, and its size is already that of the
    // level.
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != mtl::TextureType2D)
    {
        const mtl::TextureType type = source->textureType();
        const bool viewable = type == mtl::TextureType2D || type == mtl::TextureType2DArray || type == mtl::TextureTypeCube;
        // Other texture types, or a device without texture views, leave the target unchanged.
        if (!viewable || !GetGraphicsCaps().metal.hasTextureViews)
            return;
        view = source->newTextureViewWithPixelFormat(source->pixelFormat(), mtl::TextureType2D, sourceLevel, 1, sourceSlice, 1);
        if (view == nullptr)
            return;
        source = view;
    }
    MetalCommandState& command = device.GetCommandState();
    device.EndCurrentRenderPass(true);
    command.EnsureCommandBuffer();

    // A 1024-wide target at level 3 gives 128; the floor of 1 covers small levels where the shift
    // reaches 0.
    const uint32_t width = std::max(m_Target->width() >> targetLevel, 1u), height = std::max(m_Target->height() >> targetLevel, 1u);
    RectInt rect(0, 0, (int32_t)width, (int32_t)height);
    if (letterbox)
        rect = MetalLetterboxRect(source->width(), source->height(), width, height);
    // With bars, the pass clears to opaque black and the image is drawn inside them. Otherwise the
    // quad covers every pixel, and loading the old contents would be wasted.
    const bool differs = rect.width != (int32_t)width || rect.height != (int32_t)height;

    mtl::RenderPassDescriptor pass;
    mtl::RenderPassColorAttachmentDescriptor& a = pass.colorAttachments[0];
    a.texture = m_Target;
    a.slice = targetSlice;
    a.level = targetLevel;
    a.loadAction = differs ? mtl::LoadActionClear : mtl::LoadActionDontCare;
    a.clearColor = {0, 0, 0, 1};
    a.storeAction = mtl::StoreActionStore;
    command.BeginRenderEncoder(pass);
    // The cached state describes an earlier encoder, and this new one starts with nothing bound.
    device.InvalidateState();
    mtl::RenderCommandEncoder* encoder = command.renderEncoder;
    if (encoder != nullptr)
    {
        // A new encoder's viewport covers the whole attachment, so it is set only when the image
        // is smaller.
        if (differs)
            encoder->setViewport(MetalViewportOf(rect));
        encoder->setRenderPipelineState(m_Pipeline);
        encoder->setCullMode(0);
        // Slot 0 of the vertex stage, matching the bufferIndex in the pipeline's vertex
        // descriptor.
        device.SetBuffer(1, 0, m_Vertices, 0, true);
        encoder->setFragmentTexture(source, 0);
        encoder->drawIndexedPrimitives(mtl::PrimitiveTypeTriangle, 6, mtl::IndexTypeUInt16, m_Indices, 0);
    }
    command.EndRenderEncoder();
    // Pipeline, cull mode and texture were set directly on an encoder that has now ended, so the
    // device must not rely on its cache.
    device.InvalidateState();
    // Releases only the view made above, after the draw using it is encoded; the caller's source
    // is not touched.
    metal::Release(view);
}

// Copies between formats the blit encoder cannot convert are drawn with the
// final blit's program into the destination level and slice.
void DrawMetalTextureCopy(GfxDeviceMetalBase& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                          mtl::Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel)
{
    // Shares the object used for presenting, so its target is now this destination, and a later
    // present has to call Prepare again.
    MetalFinalBlit& blit = GetMetalFinalBlit();
    if (blit.Prepare(destination))
        blit.BlitTexture(device, source, sourceSlice, sourceLevel, destinationSlice, destinationLevel, false);
}
