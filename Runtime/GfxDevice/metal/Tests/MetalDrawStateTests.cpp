/*
 * Draws triangles under changing raster, depth, stencil and blend states, then reads the recorded
 * encoder calls to see what the device sent, left out or found again. A test prepares targets,
 * programs, a declaration and a vertex buffer, sets a state, draws, and looks at the calls. State
 * reaches the encoder at the draw, so a check made before drawing would see nothing new. The call
 * lists add up over the draws of a test, so the expected counts are totals. The pipeline tests go
 * one step further and read the descriptor from which the last pipeline was made.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"

namespace MetalDrawStateTestsFile
{
    using namespace metaltest;

    class MetalDrawState : public MetalDrawTest
    {
    protected:
        // Must run before Draw, which dereferences vertices. Tests that need their own targets or
        // programs do these steps by hand instead.
        void SetUpDraws(bool withDepth = true)
        {
            MakeDevice();
            SetTargets(withDepth);
            BindDrawPrograms();
            declaration = Declaration();
            vertices = &MakeBuffer(256);
        }

        void Draw() { DrawTriangle(declaration, *vertices); }

        // Only the cull mode is chosen; the other fields keep their defaults, so two calls with
        // the same mode describe equal states.
        const DeviceRasterState* Raster(int32_t cull)
        {
            GfxRasterState r;
            r.cullMode = cull;
            return gfx->CreateRasterState(&r);
        }

        // The pipeline state set last in the frame so far.
        const mtl::RenderPipelineState* LastPipeline()
        {
            const std::vector<mtl::RecordedCall> set = Calls("setRenderPipelineState:");
            // The first argument of the recorded call is the pipeline pointer. A pipeline is sent
            // only when it changes, so the last one may come from an earlier draw; null means that
            // none was set.
            return set.empty() ? nullptr : reinterpret_cast<const mtl::RenderPipelineState*>(set.back().args[0]);
        }

        VertexDeclaration* declaration = nullptr;
        MetalBufferRecord* vertices = nullptr;
    };

    // Both draws go through, but each raster command appears once in total: the first draw sends
    // it, and the second finds an equal state and sends nothing.
    TEST_F(MetalDrawState, TheSameRasterStateTwiceSendsNoRasterCommandsAtTheNextDraw)
    {
        SetUpDraws();
        gfx->SetRasterState(Raster(2));
        Draw();
        gfx->SetRasterState(Raster(2));
        Draw();
        EXPECT_EQ(Calls("setCullMode:").size(), 1u);
        EXPECT_EQ(Calls("setDepthBias:slopeScale:clamp:").size(), 1u);
        EXPECT_EQ(Calls("setTriangleFillMode:").size(), 1u);
        EXPECT_EQ(Calls("drawPrimitives:vertexStart:vertexCount:instanceCount:").size(), 2u);
    }

    // The raster state is not touched between the draws, so the second cull command can come only
    // from the forced mode: 2 (back) at first, then 1 (front).
    TEST_F(MetalDrawState, ForcedCullFrontOverridesARasterStateWithCullBack)
    {
        SetUpDraws();
        gfx->SetRasterState(Raster(2));
        Draw();
        // Inside the pass: a new pass forgets the forced mode.
        gfx->SetForceCullMode(1);
        Draw();
        const std::vector<mtl::RecordedCall> cull = Calls("setCullMode:");
        ASSERT_EQ(cull.size(), 2u);
        EXPECT_EQ(cull[0].args[0], 2u);
        EXPECT_EQ(cull[1].args[0], 1u) << "front";
    }

    // The stencil reference does not depend on the depth texture. The first draw sends the initial
    // reference, the second sends 7, and the third changes nothing, which gives two commands for
    // three draws.
    TEST_F(MetalDrawState, WithoutADepthTextureNoDepthStencilStateIsSetButTheReferenceStillIs)
    {
        SetUpDraws(false);
        GfxDepthState depth;
        depth.depthFunc = 4;
        gfx->SetDepthState(gfx->CreateDepthState(&depth));
        Draw();
        GfxStencilState stencil;
        gfx->SetStencilState(gfx->CreateStencilState(&stencil), 7);
        Draw();
        Draw();
        EXPECT_TRUE(Calls("setDepthStencilState:").empty());
        const std::vector<mtl::RecordedCall> reference = Calls("setStencilReferenceValue:");
        ASSERT_EQ(reference.size(), 2u) << "once per change";
        EXPECT_EQ(reference[1].args[0], 7u);
    }

    // With reversed depth, nearer means larger, so the ordered compares swap direction: engine 2
    // becomes 4 (greater) and engine 5 becomes 1 (less). Equal (3 to 2) and not equal (6 to 5)
    // have no direction and keep their meaning. Engine 0 and 8 both end as 7 (always).
    TEST_F(MetalDrawState, DepthComparesAreMirroredForReversedDepth)
    {
        // Engine compare function, Metal compare function.
        const uint32_t cases[][2] = {{0, 7}, {1, 0}, {2, 4}, {3, 2}, {4, 6}, {5, 1}, {6, 5}, {7, 3}, {8, 7}};
        SetUpDraws();
        for (const auto& c : cases)
        {
            GfxDepthState depth;
            depth.depthFunc = uint8_t(c[0]);
            depth.depthWrite = 1;
            gfx->SetDepthState(gfx->CreateDepthState(&depth));
            Draw();
            // The list grows with the loop, so the last entry is the current one. Neighbouring
            // cases expect different compares, so a state left over from the previous case would
            // fail.
            const std::vector<mtl::RecordedCall> set = Calls("setDepthStencilState:");
            ASSERT_FALSE(set.empty());
            const auto* state = reinterpret_cast<const mtl::DepthStencilState*>(set.back().args[0]);
            EXPECT_EQ(state->descriptor().depthCompareFunction, c[1]) << "engine " << c[0];
            EXPECT_TRUE(state->descriptor().depthWriteEnabled);
            EXPECT_EQ(state->label(), "DepthState");
        }
    }

    // A Metal encoder inherits nothing from the one before it, so what the device remembers as
    // sent must be forgotten when the pass changes. The raster state stays the same throughout,
    // which leaves the new pass as the only reason to send it again.
    TEST_F(MetalDrawState, TheFirstDrawOfANewPassSendsPipelineDepthStencilAndRasterAgain)
    {
        SetUpDraws();
        gfx->SetRasterState(Raster(0));
        Draw();
        // A repeat within the first pass adds no state commands. The totals of two below are
        // therefore one for each pass, not one for each draw.
        Draw();
        RenderSurfaceMetal& other = MakeColor();
        RenderSurfaceMetal& otherDepth = MakeDepth();
        const RenderTargetSetup setup = Targets(&other, &otherDepth);
        gfx->SetRenderTargets(&setup);
        Draw();
        EXPECT_EQ(RenderPasses().size(), 2u);
        for (const char* selector : {"setRenderPipelineState:", "setDepthStencilState:", "setStencilReferenceValue:", "setCullMode:"})
            EXPECT_EQ(Calls(selector).size(), 2u) << selector;
    }

    // The index stands for the set of formats, not for the textures or their size: 128 by 128
    // targets get the same index as the first ones. Pipelines can then be shared between targets
    // that differ only in size.
    TEST_F(MetalDrawState, TargetsOfIdenticalFormatsShareOneFormatIndex)
    {
        SetUpDraws();
        Draw();
        const int16_t first = gfx->GetCommandState().renderTargetFormatIndex;
        RenderSurfaceMetal& sameFormats = MakeColor(128, 128);
        RenderSurfaceMetal& sameDepth = MakeDepth(128, 128);
        RenderTargetSetup setup = Targets(&sameFormats, &sameDepth);
        gfx->SetRenderTargets(&setup);
        Draw();
        EXPECT_EQ(gfx->GetCommandState().renderTargetFormatIndex, first);
        // Without depth the set differs.
        setup = Targets(&sameFormats, nullptr);
        gfx->SetRenderTargets(&setup);
        Draw();
        EXPECT_NE(gfx->GetCommandState().renderTargetFormatIndex, first);
        // Three target setups were drawn to, but only two format sets exist: colour with depth,
        // and colour alone.
        EXPECT_EQ(gfx->GetRenderTargetFormatCount(), 2);
        EXPECT_EQ(gfx->GetRenderTargetFormats(first).depth, mtl::PixelFormatDepth32Float);
    }

    // Four draws use keys A, A, B, A. The second draw sends nothing, so three pipelines are set:
    // A, B and A again. Equal pointers for the first and the third show that A was looked up and
    // not built a second time.
    TEST_F(MetalDrawState, OnePipelineIsMadePerDistinctKeyAndFoundAgain)
    {
        SetUpDraws();
        Draw();
        Draw();
        GfxBlendState blend;
        // Engine factors 5 and 10 arrive in Metal as 4 and 5, the usual alpha blend.
        blend.renderTargets[0].srcBlend = 5;
        blend.renderTargets[0].dstBlend = 10;
        gfx->SetBlendState(gfx->CreateBlendState(&blend));
        Draw();
        // Null goes back to the state before any blend state was set, so the key equals that of
        // the first draw.
        gfx->SetBlendState(nullptr);
        Draw();
        const std::vector<mtl::RecordedCall> set = Calls("setRenderPipelineState:");
        ASSERT_EQ(set.size(), 3u) << "set again only when it differs";
        EXPECT_EQ(set[0].args[0], set[2].args[0]) << "found again";
        EXPECT_NE(set[0].args[0], set[1].args[0]);
        const mtl::RenderPipelineColorAttachmentDescriptor& a =
            reinterpret_cast<const mtl::RenderPipelineState*>(set[1].args[0])->descriptor().colorAttachments[0];
        EXPECT_TRUE(a.blendingEnabled);
        EXPECT_EQ(a.sourceRGBBlendFactor, 4u) << "source alpha";
        EXPECT_EQ(a.destinationRGBBlendFactor, 5u) << "one minus source alpha";
    }

    class MetalPipelineBuild : public MetalDrawState
    {
    protected:
        // The descriptor made for the next draw with the blend state.
        mtl::RenderPipelineDescriptor PipelineFor(const GfxBlendState* blend)
        {
            gfx->SetBlendState(blend != nullptr ? gfx->CreateBlendState(blend) : nullptr);
            Draw();
            const mtl::RenderPipelineState* state = LastPipeline();
            // Returned by value, so it can be kept across later draws. If no pipeline was set, an
            // empty descriptor lets the expectations fail instead of dereferencing null.
            return state != nullptr ? state->descriptor() : mtl::RenderPipelineDescriptor();
        }
    };

    // A mask that differs from the default is enough to turn blending on. One and zero leave the
    // colour unchanged (source * 1 + target * 0), so only the mask has an effect: 0x9 is red (8)
    // and alpha (1).
    TEST_F(MetalPipelineBuild, AWriteMaskOnlyEntryBlendsOneZeroWithTheMask)
    {
        SetUpDraws();
        GfxBlendState blend;
        blend.renderTargets[0].writeMask = 0x9;
        const mtl::RenderPipelineColorAttachmentDescriptor a = PipelineFor(&blend).colorAttachments[0];
        EXPECT_TRUE(a.blendingEnabled);
        EXPECT_EQ(a.writeMask, 0x9u);
        EXPECT_EQ(a.sourceRGBBlendFactor, 1u);
        EXPECT_EQ(a.destinationRGBBlendFactor, 0u);
        EXPECT_EQ(a.sourceAlphaBlendFactor, 1u);
        EXPECT_EQ(a.destinationAlphaBlendFactor, 0u);
    }

    // Metal cannot blend integer formats, so the whole blend entry is dropped: the requested mask
    // 0x9 is not used either, and the descriptor keeps 0xF.
    TEST_F(MetalPipelineBuild, AnIntegerFormatIsNotBlendedAndSaysSo)
    {
        MakeDevice();
        RenderSurfaceMetal& color = MakeSurface(true, 64, 32);
        color.texture = MakeTexture(64, 32, 73); // RGBA8 unsigned integer
        const RenderTargetSetup setup = Targets(&color, nullptr);
        gfx->SetRenderTargets(&setup);
        BindDrawPrograms();
        declaration = Declaration();
        vertices = &MakeBuffer(256);
        GfxBlendState blend;
        blend.renderTargets[0].writeMask = 0x9;
        // Must exist before PipelineFor, because the message is written while the draw builds the
        // pipeline.
        ConsoleCapture console;
        const mtl::RenderPipelineColorAttachmentDescriptor a = PipelineFor(&blend).colorAttachments[0];
        EXPECT_TRUE(console.Has("Metal: Blending not supported for format 73\n"));
        EXPECT_FALSE(a.blendingEnabled);
        EXPECT_EQ(a.writeMask, 0xFu) << "the default mask";
    }

    // Entry 1 alone is changed first, and with separate blending target 0 must not pick it up.
    // With separate blending off, entry 0 is used, and its factor 3 becomes Metal's 2.
    TEST_F(MetalPipelineBuild, SeparateBlendingTakesEachTargetsOwnEntry)
    {
        SetUpDraws();
        GfxBlendState blend;
        blend.separateMRTBlend = 1;
        blend.renderTargets[1].srcBlend = 2;
        EXPECT_FALSE(PipelineFor(&blend).colorAttachments[0].blendingEnabled) << "target 0 has the default entry";
        blend.separateMRTBlend = 0;
        blend.renderTargets[0].srcBlend = 3;
        const mtl::RenderPipelineColorAttachmentDescriptor a = PipelineFor(&blend).colorAttachments[0];
        EXPECT_TRUE(a.blendingEnabled);
        EXPECT_EQ(a.sourceRGBBlendFactor, 2u) << "source colour";
    }

    // The targets here have one sample, so the request for alpha to coverage is left out of the
    // descriptor.
    TEST_F(MetalPipelineBuild, AlphaToCoverageNeedsTwoSamples)
    {
        SetUpDraws();
        GfxBlendState blend;
        blend.alphaToMask = 1;
        EXPECT_FALSE(PipelineFor(&blend).alphaToCoverageEnabled);
        EXPECT_EQ(PipelineFor(&blend).sampleCount, 1u);
    }

    TEST_F(MetalPipelineBuild, TheVertexDescriptorFollowsTheDeclarationAndStreams)
    {
        SetUpDraws();
        // Colour from stream 2, whose stride byte 0 makes it one constant element.
        VertexDeclaration* split = Declaration(2);
        EXPECT_EQ(AsMetalDeclaration(split)->streamUsed[2], 1);
        // Stream 1 is a gap: no channel reads it, so its entry in the array below stays at its
        // defaults.
        EXPECT_EQ(AsMetalDeclaration(split)->streamUsed[1], 0);
        MetalBufferRecord& constant = MakeBuffer(64);
        GfxVertexStream streams[3];
        streams[0].buffer = AsGfx(*vertices);
        streams[0].stride = 12;
        streams[2].buffer = AsGfx(constant);
        streams[2].stride = 0;
        GfxDrawRange range;
        range.vertexCount = 3;
        gfx->DrawBuffers(nullptr, 0, streams, 3, &range, 1, split);
        const mtl::VertexDescriptor& vd = LastPipeline()->descriptor().vertexDescriptor;
        // Vertex streams are bound after the program's own parameter buffers. A stream keeps its
        // number as the offset, so stream 2 sits at first + 2 even though stream 1 is unused.
        const uint32_t first = vertex->parameterBufferCount;
        EXPECT_EQ(vd.attributes[0].bufferIndex, first);
        EXPECT_EQ(vd.attributes[0].format, 30u) << "float3";
        EXPECT_EQ(vd.attributes[3].bufferIndex, first + 2);
        EXPECT_EQ(vd.attributes[3].offset, 0u);
        EXPECT_EQ(vd.layouts[first].stride, 12u);
        EXPECT_EQ(vd.layouts[first].stepFunction, 1u);
        // A stride of 0 cannot go into the layout as it is. The layout gets one 16-byte element
        // with the constant step function, for which Metal requires a step rate of 0.
        EXPECT_EQ(vd.layouts[first + 2].stride, 16u);
        EXPECT_EQ(vd.layouts[first + 2].stepFunction, 0u) << "constant";
        EXPECT_EQ(vd.layouts[first + 2].stepRate, 0u);
    }

    // Without a declaration, the inputs are read from the vertex function itself. A float4 gives a
    // stride of 16 bytes and a constant step, so all vertices read the same element. A function
    // without inputs gets no layout, yet its draw still goes out.
    TEST_F(MetalPipelineBuild, ADrawWithoutStreamsTakesTheFunctionsAttributes)
    {
        MakeDevice();
        SetTargets();
        // One function with inputs and one without.
        vertex = MakeProgram(23, kDrawSource, "vs_main");
        fragment = MakeProgram(24, kDrawSource, "fs_main");
        Bind(vertex, fragment);
        gfx->DrawNullGeometry(0, 3, 1);
        // A copy, because the second draw below sets another pipeline.
        const mtl::VertexDescriptor withInputs = LastPipeline()->descriptor().vertexDescriptor;
        EXPECT_EQ(withInputs.attributes[0].format, 31u) << "float4";
        EXPECT_EQ(withInputs.layouts[0].stride, 16u);
        EXPECT_EQ(withInputs.layouts[0].stepFunction, 0u);

        const char* bare = "vertex float4 bare_main() { return float4(0); }\nfragment half4 fs_main() { return half4(1); }\n";
        Bind(MakeProgram(23, bare, "bare_main"), MakeProgram(24, bare, "fs_main"));
        gfx->DrawNullGeometry(0, 3, 1);
        const mtl::VertexDescriptor without = LastPipeline()->descriptor().vertexDescriptor;
        EXPECT_EQ(without.layouts[0].stride, 0u) << "no layout";
        EXPECT_EQ(Calls("drawPrimitives:vertexStart:vertexCount:instanceCount:").size(), 2u);
    }

    TEST_F(MetalPipelineBuild, ATessellatedProgramLaysOutItsControlPointsAndCapsItsFactor)
    {
        MakeDevice();
        SetTargets();
        const char* source = "struct P { float4 pos [[attribute(0)]]; float2 uv [[attribute(1)]]; };\n"
                             "[[patch(triangle, 3)]] vertex VOut ds_main(P p [[stage_in]]) { return VOut(); }\n"
                             "kernel void patchKernel() {}\n"
                             "fragment half4 fs_main() { return half4(1); }\n";
        const std::vector<uint8_t> blob = MetalBlob(source, "ds_main", 2, 64);
        GpuProgramMetal* tessellated = GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size());
        // This program is freed when the test body ends, before TearDown destroys the device, so
        // it has to be unbound first. The Bind with two nulls below does that.
        std::unique_ptr<GpuProgramMetal> owned(tessellated);
        Bind(tessellated, MakeProgram(24, source, "fs_main"));
        gfx->DrawNullGeometry(0, 3, 1);
        const mtl::RenderPipelineDescriptor d = LastPipeline()->descriptor();
        Bind(nullptr, nullptr);
        // The cap applies to the descriptor only; the program keeps the factor of 64 from its
        // blob.
        EXPECT_EQ(tessellated->maxTessellationFactor, 64u);
        EXPECT_EQ(d.maxTessellationFactor, 16u) << "capped";
        EXPECT_EQ(d.tessellationFactorStepFunction, 1u) << "per patch: the library has a patch kernel";
        EXPECT_EQ(d.vertexDescriptor.attributes[0].offset, 0u);
        EXPECT_EQ(d.vertexDescriptor.attributes[1].offset, 16u);
        // The float4 takes bytes 0 to 15 and the float2 bytes 16 to 23. Rounding 24 up to a
        // multiple of 16 gives 32, which keeps the float4 of the next control point aligned.
        EXPECT_EQ(d.vertexDescriptor.layouts[0].stride, 32u) << "24 bytes aligned to the largest element";
        EXPECT_EQ(d.vertexDescriptor.layouts[0].stepFunction, 4u) << "per patch control point";
        EXPECT_EQ(tessellated->controlPointStride, 32u);
        EXPECT_EQ(tessellated->patchStride, 0u);
    }

    // Factors are numbered differently on the two sides, so they need a table: index 5 gives 4 and
    // index 10 gives 5. Operations 0 to 4 have the same numbers on both sides, and the higher ones
    // tried here fall back to 0, add.
    TEST_F(MetalPipelineBuild, TablesOfBlendOperationsAndFactors)
    {
        const uint32_t factors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
        for (uint8_t f = 0; f < 11; ++f)
            EXPECT_EQ(metal::BlendFactorOf(f), factors[f]) << int(f);
        for (uint8_t op = 0; op <= 4; ++op)
            EXPECT_EQ(metal::BlendOperationOf(op), op);
        for (uint8_t op : {5, 20, 35})
            EXPECT_EQ(metal::BlendOperationOf(op), 0u) << "logical and advanced operations add";
    }

    // Metal cannot draw without a pipeline, so the draw must be dropped as well. Sending it anyway
    // would leave a draw call in the list.
    TEST_F(MetalPipelineBuild, AMissingProgramMakesNoPipelineAndTheDrawIsSkipped)
    {
        SetUpDraws();
        Bind(vertex, nullptr);
        Draw();
        EXPECT_TRUE(Calls("drawPrimitives:vertexStart:vertexCount:instanceCount:").empty());
        EXPECT_TRUE(Calls("setRenderPipelineState:").empty());
    }

    // The cache is used on its own here, with no device made; TearDown accepts that because gfx is
    // still null.
    TEST_F(MetalDrawState, DestroyingANullDeclarationDoesNothing)
    {
        VertexDeclarationCacheMetal cache;
        cache.DestroyVertexDeclaration(nullptr);
        VertexChannelsInfo layout;
        // The channel reads from stream 3, which is why streamUsed[3] is expected to be set.
        layout.channels[5] = ChannelInfo{3, 4, kVertexFormatFloat32, 2};
        VertexDeclaration* made = cache.CreateVertexDeclaration(layout);
        EXPECT_EQ(AsMetalDeclaration(made)->streamUsed[3], 1);
        // The declaration keeps the channel layout byte for byte, as a copy of its own.
        EXPECT_EQ(std::memcmp(&AsMetalDeclaration(made)->channels, &layout, sizeof(layout)), 0);
        cache.DestroyVertexDeclaration(made);
    }
}
