/*
 * Tests the graphics helper against a device that keeps its buffers in ordinary memory and copies
 * each render target set-up it receives. The helper calls run as they would on a real device, and
 * the tests then read back the mapped vertices or the stored set-ups. Surfaces carry their load
 * and store actions from one call to the next, so the order of the SetRenderTargets calls is part
 * of what is tested. The last test packs shader parameters for several stages into one block and
 * checks where each stage's values start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace GraphicsHelperTestsFile
{

namespace
{
    // Buffers are plain memory; the set-ups handed to the device are kept.
    class HelperDevice : public RecordingGfxDevice
    {
    public:
        // Each buffer is its own heap object because its address is handed out as the GfxBuffer
        // pointer. Storing the vectors by value would move them when the list grows and leave
        // those handles dangling.
        std::vector<std::unique_ptr<std::vector<uint8_t> > > buffers;
        std::vector<RenderTargetSetup> setups;
        // Every mapped write, vertices first.
        std::vector<uint8_t*> writes;

        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
        {
            buffers.push_back(std::make_unique<std::vector<uint8_t> >(desc->size));
            return reinterpret_cast<GfxBuffer*>(buffers.back().get());
        }
        void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
        {
            // Undoes the cast made in CreateBuffer, so only pointers that came from there may be
            // passed in.
            std::vector<uint8_t>& bytes = *reinterpret_cast<std::vector<uint8_t>*>(buffer);
            // A range that doesn't fit gives null, and that null is recorded too, which is why the
            // quad test checks the first write before reading it.
            uint8_t* at = offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
            writes.push_back(at);
            return at;
        }
        // Buffers live as long as the device, so the pointers kept in writes stay readable even
        // after a buffer has been deleted.
        void DeleteBuffer(GfxBuffer*) override {}
        // The set-up is copied because the caller's object need not outlive the call.
        void SetRenderTargets(const RenderTargetSetup* setup) override { setups.push_back(*setup); }
    };

    RenderSurfaceBase Surface(bool color, uint8_t load, uint8_t store, bool memoryless = false)
    {
        // Value initialisation zeroes the fields that are not set below.
        RenderSurfaceBase surface{};
        surface.colorSurface = color ? 1 : 0;
        surface.loadAction = load;
        surface.storeAction = store;
        surface.flags = memoryless ? (uint32_t)kSurfaceCreateMemoryless : 0u;
        return surface;
    }

    TEST(GraphicsHelper, BlitQuadCoversTheUnitSquareWithTheSourceRectangle)
    {
        HelperDevice device;
        device.recording = false;
        // Position 0.25, 0.5 with size 0.5 x 0.25 makes u run from 0.25 to 0.75 and v from 0.5 to
        // 0.75.
        const Rectf rect(0.25f, 0.5f, 0.5f, 0.25f);
        for (bool flip : {false, true})
        {
            SCOPED_TRACE(flip);
            // Clearing makes writes[0] belong to this pass, so the second pass has to map a buffer
            // again for the checks below to hold.
            device.writes.clear();
            ASSERT_TRUE(GraphicsHelper::FillBlitQuad(device, flip, rect));
            ASSERT_FALSE(device.writes.empty());
            ASSERT_NE(device.writes[0], nullptr);
            // Four vertices of five floats: x, y, a constant depth of 0.1, then u and v.
            float v[20];
            std::memcpy(v, device.writes[0], sizeof(v));
            // Flipping swaps v between the bottom and top edges and leaves u and the positions
            // alone.
            const float ta = flip ? 0.75f : 0.5f, tb = flip ? 0.5f : 0.75f;
            const float expected[20] = {0, 0, 0.1f, 0.25f, ta, 0, 1, 0.1f, 0.25f, tb,
                                        1, 1, 0.1f, 0.75f, tb, 1, 0, 0.1f, 0.75f, ta};
            // Exact comparison is fine here: 0.25, 0.5 and 0.75 are exact in binary, and the depth
            // must be the very float 0.1f.
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(v[i], expected[i]) << i;
            device.GetDynamicVBO().ReleaseThreadBuffers();
        }
    }

    TEST(GraphicsHelper, PendingActionsApplyToOneSetUpAndNeverToMemoryless)
    {
        HelperDevice device;
        device.recording = false;
        // Both surfaces start with actions other than load and store, so the second set-up can
        // show whether they were reset.
        RenderSurfaceBase color = Surface(true, kRenderBufferLoadClear, kRenderBufferStoreDontCare);
        RenderSurfaceBase depth = Surface(false, kRenderBufferLoadDontCare, kRenderBufferStoreResolve);
        RenderSurfaceBase* colors[1] = {&color};
        GraphicsHelper::SetRenderTargets(device, 1, colors, &depth, 1, -1, 0, 0);
        // The same surfaces go in again unchanged by the test, so any difference between the two
        // set-ups comes from the first call.
        GraphicsHelper::SetRenderTargets(device, 1, colors, &depth, 1, -1, 0, 0);
        ASSERT_EQ(device.setups.size(), 2u);
        EXPECT_EQ(device.setups[0].colorLoadAction[0], kRenderBufferLoadClear);
        EXPECT_EQ(device.setups[0].colorStoreAction[0], kRenderBufferStoreDontCare);
        EXPECT_EQ(device.setups[0].depthLoadAction, kRenderBufferLoadDontCare);
        EXPECT_EQ(device.setups[0].depthStoreAction, kRenderBufferStoreResolve);
        EXPECT_EQ(device.setups[0].mipLevel, 1);
        EXPECT_EQ(device.setups[1].colorLoadAction[0], kRenderBufferLoadLoad) << "the clear was taken by the first";
        EXPECT_EQ(device.setups[1].colorStoreAction[0], kRenderBufferStoreStore);
        EXPECT_EQ(device.setups[1].depthStoreAction, kRenderBufferStoreStore);

        // The capture starts after the ordinary surfaces are done, so it holds only what the
        // memoryless ones cause.
        GfxLogCapture log;
        RenderSurfaceBase memoryless = Surface(true, kRenderBufferLoadLoad, kRenderBufferStoreStore, true);
        RenderSurfaceBase memorylessDepth = Surface(false, kRenderBufferLoadClear, kRenderBufferStoreStore, true);
        RenderSurfaceBase* memorylessColors[1] = {&memoryless};
        GraphicsHelper::SetRenderTargets(device, 1, memorylessColors, &memorylessDepth, 0, -1, 0, 0);
        // This refers to an element of setups, so it must be read before another set-up is pushed,
        // which could move the elements.
        const RenderTargetSetup& last = device.setups.back();
        EXPECT_EQ(last.colorLoadAction[0], kRenderBufferLoadDontCare);
        EXPECT_EQ(last.colorStoreAction[0], kRenderBufferStoreDontCare);
        // A clear needs no earlier contents, so it is kept for a memoryless surface, while load
        // and store both turn into don't care.
        EXPECT_EQ(last.depthLoadAction, kRenderBufferLoadClear);
        EXPECT_EQ(last.depthStoreAction, kRenderBufferStoreDontCare);
        EXPECT_EQ(memorylessDepth.loadAction, kRenderBufferLoadClear) << "a memoryless surface keeps its pending actions";
        // The whole list is compared, so order counts and an extra message fails the test. There
        // is no line for the depth load action, because the clear was honoured.
        const std::vector<std::string> expected = {"Ignoring color surface load action as it is memoryless",
                                                   "Ignoring color surface store action as it is memoryless",
                                                   "Ignoring depth surface store action as it is memoryless"};
        EXPECT_EQ(log.messages, expected);

        // A depth surface among the colours is refused before the device sees it.
        RenderSurfaceBase* wrong[1] = {&depth};
        // The count is taken first so that an unchanged size proves no set-up was passed on.
        const size_t before = device.setups.size();
        GraphicsHelper::SetRenderTargets(device, 1, wrong, nullptr, 0, -1, 0, 0);
        EXPECT_EQ(device.setups.size(), before);
    }

    TEST(GraphicsHelper, StagePackingSkipsStagesWithoutProgramsAndPointsIntoTheFinalBlock)
    {
        HelperDevice device;
        // The programs are empty because only their addresses are compared.
        struct Program : GpuProgram
        {
        } vertex, fragment;
        GpuProgramParameters vertexParameters, fragmentParameters;
        const int32_t tint = GetPropertyNameId("_HelperTint");
        // Both stages declare the same property with the same arguments, so their packed values
        // must be identical.
        vertexParameters.AddVectorParameter("_HelperTint", 0, 0, 0, 4, -1, -1);
        fragmentParameters.AddVectorParameter("_HelperTint", 0, 0, 0, 4, -1, -1);
        ShaderPropertySheet sheet;
        sheet.SetVector(tint, Vector4f(1, 2, 3, 4), 0);
        GpuProgramValueLookup lookup;
        // The lookup only points at the device's built-in values and at the sheet, so both must
        // stay alive until packing is done.
        lookup.builtins = &device.GetBuiltinParamValues();
        lookup.material = &sheet;

        // A stage between two with programs stays empty.
        GpuProgram* programs[6] = {&vertex, nullptr, &fragment, nullptr, nullptr, nullptr};
        // The three entries not listed are null, as for the stages without programs.
        const GpuProgramParameters* parameters[6] = {&vertexParameters, nullptr, &fragmentParameters};

        dynamic_array<uint8_t> block(kMemTempAlloc);
        // The output arrays start uninitialised, so the null checks on stage 1 prove that packing
        // writes the empty slots as well.
        GpuProgram* outPrograms[6];
        const GpuProgramParameters* outParameters[6];
        const uint8_t* outValues[6];
        GraphicsHelper::PackShaderStageParameters(block, outPrograms, outParameters, outValues, programs, parameters, lookup);
        EXPECT_EQ(outPrograms[0], &vertex);
        EXPECT_EQ(outPrograms[1], nullptr);
        EXPECT_EQ(outParameters[1], nullptr);
        EXPECT_EQ(outValues[1], nullptr);
        EXPECT_EQ(outPrograms[2], &fragment);
        // The block may move as it grows, so a pointer taken during packing could be stale.
        // Comparing with the block's address afterwards shows that the values point into its final
        // storage.
        EXPECT_EQ(outValues[0], block.data());
        ASSERT_NE(outValues[2], nullptr);
        // The distance from the start of the block to the fragment values is the size of the
        // vertex values, provided the empty stage between them takes no room.
        const size_t half = (size_t)(outValues[2] - block.data());
        EXPECT_EQ(half * 2, block.size()) << "both stages prepared the same values";
        EXPECT_EQ(std::memcmp(outValues[0], outValues[2], half), 0);
    }
}

}
