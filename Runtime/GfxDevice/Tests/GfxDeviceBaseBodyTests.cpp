/*
 * Checks the base-class bodies of GfxDevice operations through a recording device, which notes
 * each call by name and arguments. One table is generated from the operations list and covers
 * bodies that do nothing or only return a value; a second, hand-written table covers bodies that
 * store state or call other operations. Each row runs on a fresh device, then its recorded names
 * are compared with the expected sequence, so call order matters. Further tests cover active
 * targets, default formats, plug-ins, unsupported calls and buffer writes. Several of them change
 * process-wide state (capabilities, the plug-in list, the real device pointer) and must put it
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// This file's own names: its test program compiles as one unit.
namespace GfxDeviceBaseBodyTestsFile
{

namespace
{
    // The kind of result a call gave. A bool can only come out as kTrue or kZero; kOther is for a
    // non-bool that differs from its zero answer, and since no row expects it, such a result fails
    // its row.
    enum class Answer
    {
        kNone,  // returns nothing
        kZero,  // zero, null or false
        kTrue,
        kOther,
    };

    // Calls an operation with every argument zero, null or default.
    template<typename R, typename... A>
    Answer CallWithZeroes(GfxDevice& device, R (GfxDevice::*operation)(A...))
    {
        // References and cv-qualifiers are stripped so the tuple owns real objects, and the braces
        // value-initialize them. An operation that takes a reference therefore gets a live default
        // object that lasts through the call, and one that takes a pointer gets null.
        std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...> arguments{};
        if constexpr (std::is_void_v<R>)
        {
            // The elements are passed as lvalues so that parameters that are non-const references
            // can bind to them.
            std::apply([&](auto&... a) { (device.*operation)(a...); }, arguments);
            return Answer::kNone;
        }
        else
        {
            // The result is kept in a variable because it is compared next, against the zero value
            // that belongs to its own type.
            const R result = std::apply([&](auto&... a) { return (device.*operation)(a...); }, arguments);
            if constexpr (std::is_same_v<R, bool>)
                return result ? Answer::kTrue : Answer::kZero;
            else
                return result == GfxZeroAnswer<R>() ? Answer::kZero : Answer::kOther;
        }
    }

    // One generated check. The call member is a plain function pointer, which the lambda in VZ_ROW
    // converts to because it captures nothing.
    struct ZeroRow
    {
        int32_t number;
        const char* name;
        Answer expected;
        Answer (*call)(GfxDevice& device);
    };

// The name is used twice: as the member to call and, turned into a string, as the single entry the
// device must have recorded. An operation needs exactly one overload, or the member pointer cannot
// be deduced.
#define VZ_ROW(no, name, expected) \
    ZeroRow{no, #name, expected, [](GfxDevice& device) { return CallWithZeroes(device, &GfxDevice::name); }},
// Operations with these three body kinds expand to nothing and get no row in this table.
#define VZ_ROW_Pure(no, name, result)
#define VZ_ROW_PureThreadable(no, name, result)
#define VZ_ROW_Base(no, name, result)
// A body that does nothing may still belong to an operation with a result type, so the expectation
// depends on it: void gives kNone, anything else must give kZero.
#define VZ_ROW_Nothing(no, name, result) VZ_ROW(no, name, std::is_void_v<result> ? Answer::kNone : Answer::kZero)
#define VZ_ROW_Null(no, name, result) VZ_ROW(no, name, Answer::kZero)
#define VZ_ROW_Zero(no, name, result) VZ_ROW(no, name, Answer::kZero)
#define VZ_ROW_False(no, name, result) VZ_ROW(no, name, Answer::kZero)
#define VZ_ROW_True(no, name, result) VZ_ROW(no, name, Answer::kTrue)
// The body kind is pasted onto VZ_ROW_ to pick the macro, so an entry whose body is False becomes
// VZ_ROW_False and expects kZero. A new body kind in the list does not compile here until it has a
// macro of its own. Parameters, arguments and the trailing values are ignored.
#define VZ_GFX_OPERATION(no, name, result, params, args, body, ...) VZ_ROW_##body(no, name, result)
    // Every operation whose base body does nothing or only answers a value.
    const ZeroRow kAnswerRows[] = {
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
    };
#undef VZ_GFX_OPERATION
#undef VZ_ROW
#undef VZ_ROW_Pure
#undef VZ_ROW_PureThreadable
#undef VZ_ROW_Base
#undef VZ_ROW_Nothing
#undef VZ_ROW_Null
#undef VZ_ROW_Zero
#undef VZ_ROW_False
#undef VZ_ROW_True

    // Compares member by member. A field added to GfxRenderStateValues has to be added here too,
    // or a body that changes it will pass unnoticed.
    bool SameRenderState(const GfxRenderStateValues& a, const GfxRenderStateValues& b)
    {
        return a.renderTargetFace == b.renderTargetFace && a.renderTargetMip == b.renderTargetMip &&
               a.renderTargetSlice == b.renderTargetSlice && a.singlePassStereo == b.singlePassStereo &&
               a.stereoActiveEyes == b.stereoActiveEyes && a.invertProjectionMatrix == b.invertProjectionMatrix &&
               a.userBackfaceMode == b.userBackfaceMode && a.forceCullMode == b.forceCullMode &&
               a.globalDepthBias == b.globalDepthBias && a.globalSlopeDepthBias == b.globalSlopeDepthBias &&
               a.stateDirty == b.stateDirty;
    }

    // A device with clean state, so that a body that touches it shows.
    struct CleanDevice : RecordingGfxDevice
    {
        // A new device starts with its state marked dirty, so without this a body that sets the
        // mark could not be told from one that leaves it alone.
        CleanDevice() { ClearStateDirty(); }
        // What a device's own SetUserBackfaceMode and SetForceCullMode store.
        void SetCullState(bool backface, int32_t cullMode)
        {
            // Written straight into the state and not through the setters, so nothing is recorded
            // and the InvalidateState row can expect its own name alone.
            RenderState().userBackfaceMode = backface;
            RenderState().forceCullMode = cullMode;
        }
    };

    // Rows for the bodies that do more than answer: what the call gives and
    // which operations it calls in turn.
    struct BodyRow
    {
        // Used only to label failures. It need not be unique: two rows carry 7 and two carry 51.
        int32_t number;
        // Names the function the row calls, which is not always what gets recorded:
        // SetMaxBufferedFrames shows up as SetAuxiliaryMode, and GetEyeViewport as
        // GetActiveViewport.
        const char* operation;
        std::function<void(RecordingGfxDevice& device)> call;
        // The full sequence of names expected once call has returned. A row that clears the record
        // at the end of its call leaves this empty.
        std::vector<std::string> calls;
        // Runs after the sequence was compared, so the getters it uses cannot disturb that
        // comparison. It may be null.
        std::function<void(RecordingGfxDevice& device)> check;
    };

    // The callbacks under test are captureless, so they report through these variables. The three
    // plug-in event rows expect different ids (9, 6 and 4), which keeps a value left by one row
    // from satisfying the next.
    int32_t s_EventId = -1;
    void* s_EventData = nullptr;
    bool s_OnRenderThread = false;
    int32_t s_Deleted = 0;

    // Counts destructions, which shows whether the device really deleted a program handed to it
    // through the base pointer.
    struct CountedProgram : GpuProgram
    {
        ~CountedProgram() override { ++s_Deleted; }
    };

    // Notes the size of each Prepare that reaches the handle, so a skipped call leaves no entry.
    struct NotedScratch : GfxScratchBufferHandle
    {
        void Prepare(GfxBuffer*, uint32_t size) override { sizes.push_back(size); }
        std::vector<uint32_t> sizes;
    };
    NotedScratch s_Scratch;

    // The table is built once, on the first call, and then shared. Rows must therefore keep no
    // results in themselves: what they change lives in the device or in the variables above, and a
    // row that depends on a starting value sets it first.
    const std::vector<BodyRow>& BodyRows()
    {
        static const std::vector<BodyRow> rows = {
            {2, "InvalidateState",
             [](RecordingGfxDevice& d) { static_cast<CleanDevice&>(d).SetCullState(true, 1); d.InvalidateState(); },
             {"InvalidateState"},
             [](RecordingGfxDevice& d) {
                 // The call stored true and 1 beforehand and the device began clean, so all three
                 // values here can only come from InvalidateState.
                 EXPECT_FALSE(d.GetRenderState().userBackfaceMode);
                 EXPECT_EQ(d.GetRenderState().forceCullMode, -1);
                 EXPECT_EQ(d.GetRenderState().stateDirty, 1);
             }},
            {3, "BeforePluginEvent", [](RecordingGfxDevice& d) { d.BeforePluginEvent(); }, {"BeforePluginEvent", "InvalidateState"}, nullptr},
            {4, "AfterPluginEvent", [](RecordingGfxDevice& d) { d.AfterPluginEvent(); }, {"AfterPluginEvent", "InvalidateState"}, nullptr},
            {6, "SetActiveTier", [](RecordingGfxDevice& d) { d.SetActiveTier(1); }, {"SetActiveTier"},
             [](RecordingGfxDevice&) { EXPECT_EQ(GetGraphicsCaps().activeTier, 1); GetGraphicsCaps().activeTier = 2; }},
            {7, "SetAuxiliaryMode", [](RecordingGfxDevice& d) { d.SetAuxiliaryMode(5); }, {"SetAuxiliaryMode"},
             [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetAuxiliaryMode(), 5); }},
            {7, "SetMaxBufferedFrames", [](RecordingGfxDevice& d) { d.SetMaxBufferedFrames(3); }, {"SetAuxiliaryMode"},
             [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetMaxBufferedFrames(), 3); }},
            {11, "GetParallelJobCount",
             [](RecordingGfxDevice& d) {
                 // The counts lie below, at and far above the 128 items that
                 // GetMinItemsPerParallelJob answers; the base device gives one job for all of
                 // them.
                 for (int32_t items : {0, 1, 127, 128, 300, 1000000})
                     EXPECT_EQ(d.GetParallelJobCount(items), 1) << items;
                 // This row is about the answers alone, so whatever the loop recorded is dropped
                 // to match the empty list.
                 d.calls.clear();
             },
             {}, nullptr},
            {12, "GetMinItemsPerParallelJob", [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetMinItemsPerParallelJob(), 128); }, {"GetMinItemsPerParallelJob"}, nullptr},
            {21, "SetStencilReference", [](RecordingGfxDevice& d) { d.SetStencilReference(7); }, {"SetStencilReference"},
             [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetStencilReference(), 7u); }},
            {28, "SetWorldMatrixAndType",
             [](RecordingGfxDevice& d) { d.SetWorldMatrixAndType(Matrix4x4f(), 4); d.SetWorldMatrixAndType(Matrix4x4f(), 3); },
             {"SetWorldMatrixAndType", "SetWorldMatrix", "SetFlipWinding", "SetWorldMatrixAndType", "SetWorldMatrix", "SetFlipWinding"},
             [](RecordingGfxDevice& d) {
                 // Each call records three names, which puts the two SetFlipWinding entries at 2
                 // and 5. Type 4 has bit 2 set and gives true; type 3 is binary 011, has it clear
                 // and gives false.
                 EXPECT_EQ(d.calls[2].arguments, "true") << "bit 2: odd negative scale";
                 EXPECT_EQ(d.calls[5].arguments, "false");
             }},
            {51, "GetActiveViewport", [](RecordingGfxDevice& d) { d.GetActiveViewport(); }, {"GetActiveViewport", "GetViewport"}, nullptr},
            {51, "GetEyeViewport",
             [](RecordingGfxDevice& d) {
                 // Both eyes lead to the same two calls, hence four names for two eyes.
                 for (int32_t eye : {0, 1})
                     d.GetEyeViewport(eye);
             },
             {"GetActiveViewport", "GetViewport", "GetActiveViewport", "GetViewport"}, nullptr},
            {60, "SetExtraShaderProperties", [](RecordingGfxDevice& d) { d.SetExtraShaderProperties(nullptr); },
             {"SetExtraShaderProperties", "SetShaderPropertySheet"}, nullptr},
            {65, "DestroyGpuProgram",
             [](RecordingGfxDevice& d) {
                 // The counter is reset because it outlives the device. Of the two calls, the null
                 // one must delete nothing, so the check expects 1 and not 2.
                 s_Deleted = 0;
                 d.DestroyGpuProgram(nullptr);
                 d.DestroyGpuProgram(new CountedProgram());
             },
             {"DestroyGpuProgram", "DestroyGpuProgram"}, [](RecordingGfxDevice&) { EXPECT_EQ(s_Deleted, 1); }},
            {72, "CreateScratchBuffer",
             [](RecordingGfxDevice& d) {
                 // Starts out non-null, so a null afterwards proves that the body wrote through
                 // the pointer it was given.
                 GfxScratchBufferHandle* handle = &s_Scratch;
                 d.CreateScratchBuffer(&handle, 4096, 2, 1);
                 EXPECT_EQ(handle, nullptr) << "no scratch memory of its own";
             },
             {"CreateScratchBuffer", "CreateBuffer"}, nullptr},
            {73, "PrepareScratchBuffer",
             [](RecordingGfxDevice& d) {
                 // The handle is shared, so sizes from earlier use are cleared. The null handle
                 // with size 8 must be passed over, which leaves 64 as the only size noted.
                 s_Scratch.sizes.clear();
                 d.PrepareScratchBuffer(nullptr, nullptr, 8);
                 d.PrepareScratchBuffer(&s_Scratch, nullptr, 64);
             },
             {"PrepareScratchBuffer", "PrepareScratchBuffer"}, [](RecordingGfxDevice&) { EXPECT_EQ(s_Scratch.sizes, std::vector<uint32_t>{64}); }},
            {74, "MapScratchBuffer", [](RecordingGfxDevice& d) { d.MapScratchBuffer(nullptr); }, {"MapScratchBuffer", "BeginBufferWrite"},
             [](RecordingGfxDevice& d) { EXPECT_EQ(d.calls[1].arguments, "null, 0, 0"); }},
            {95, "IncrementSetPassCount", [](RecordingGfxDevice& d) { d.IncrementSetPassCount(); d.IncrementSetPassCount(); },
             {"IncrementSetPassCount", "IncrementSetPassCount"}, [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetFrameStats().passChanges, 2u); }},
            {101, "CreateAndInitGPUSkinPoseBuffer", [](RecordingGfxDevice& d) { EXPECT_EQ(d.CreateAndInitGPUSkinPoseBuffer(), nullptr); },
             {"CreateAndInitGPUSkinPoseBuffer", "CreateGPUSkinPoseBuffer", "InitGPUSkinPoseBuffer"}, nullptr},
            {123, "GetBackBufferColorSurface", [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetBackBufferColorSurface(), nullptr); }, {"GetBackBufferColorSurface"}, nullptr},
            {124, "GetBackBufferDepthSurface", [](RecordingGfxDevice& d) { EXPECT_EQ(d.GetBackBufferDepthSurface(), nullptr); }, {"GetBackBufferDepthSurface"}, nullptr},
            {140, "IsRenderTextureSizeSupported",
             [](RecordingGfxDevice& d) {
                 // The limit is inclusive and holds for each side separately: the maximum passes
                 // for both sides at once, and one more fails whether it is the width or the
                 // height.
                 const int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
                 EXPECT_TRUE(d.IsRenderTextureSizeSupported(maxSize, maxSize));
                 EXPECT_FALSE(d.IsRenderTextureSizeSupported(maxSize + 1, 1));
                 EXPECT_FALSE(d.IsRenderTextureSizeSupported(1, maxSize + 1));
                 d.calls.clear();
             },
             {}, nullptr},
            {145, "RegisterNativeTexture",
             [](RecordingGfxDevice& d) {
                 // The pointer value is only stored and compared here, never followed. The pair is
                 // removed before the row ends because the map is reached through a global
                 // accessor and does not belong to this device.
                 d.RegisterNativeTexture(TextureID(4077), 0x5A17);
                 EXPECT_EQ(GetResourceIDMap().GetResource(4077), reinterpret_cast<void*>(0x5A17));
                 d.UnregisterNativeTexture(TextureID(4077));
             },
             {"RegisterNativeTexture", "UnregisterNativeTexture"},
             [](RecordingGfxDevice&) { EXPECT_EQ(GetResourceIDMap().GetResource(4077), nullptr) << "the pair goes again"; }},
            {158, "CreateTexture2DStorage",
             [](RecordingGfxDevice& d) {
                 const GfxTextureStorageResult r = d.CreateTexture2DStorage(TextureID(3), 64, 64, 4, 0);
                 EXPECT_EQ(r.first, 1);
                 EXPECT_EQ(r.second, 1);
             },
             {"CreateTexture2DStorage"}, nullptr},
            {164, "RunOnRenderThread",
             [](RecordingGfxDevice& d) {
                 // Cleared first so that a callback that never runs fails the check just like one
                 // that is told false. The check reads the flag straight after the call, so the
                 // callback has to run before RunOnRenderThread returns.
                 s_OnRenderThread = false;
                 d.RunOnRenderThread([](GfxDevice&, bool onRenderThread) { s_OnRenderThread = onRenderThread; });
             },
             {"RunOnRenderThread"}, [](RecordingGfxDevice&) { EXPECT_TRUE(s_OnRenderThread); }},
            {166, "PresentFrameWithHint",
             [](RecordingGfxDevice& d) {
                 // The hint makes no difference in the base body, not even a negative one: each
                 // leads to one PresentFrame.
                 for (int32_t hint : {-1, 0, 1, 12345})
                 {
                     // Without this the names of earlier passes would pile up; the pair left by
                     // the last pass is what the row's own list is compared with.
                     d.calls.clear();
                     d.PresentFrameWithHint(hint);
                     EXPECT_EQ(d.Names(), (std::vector<std::string>{"PresentFrameWithHint", "PresentFrame"})) << hint;
                 }
             },
             {"PresentFrameWithHint", "PresentFrame"}, nullptr},
            {195, "SetGlobalDepthBias", [](RecordingGfxDevice& d) { d.SetGlobalDepthBias(1.5f, -2.0f); }, {"SetGlobalDepthBias"},
             [](RecordingGfxDevice& d) {
                 // The device was clean before the call, so 1 shows that storing the bias also
                 // marks the state dirty.
                 EXPECT_EQ(d.GetRenderState().stateDirty, 1);
                 float bias = 0.0f, slope = 0.0f;
                 d.GetGlobalDepthBias(bias, slope);
                 EXPECT_EQ(bias, 1.5f);
                 EXPECT_EQ(slope, -2.0f);
             }},
            {215, "InvokePluginEventAndData",
             [](RecordingGfxDevice& d) {
                 // The address of s_EventId serves only as a recognisable data pointer. The
                 // expected list has no BeforePluginEvent or AfterPluginEvent: this operation
                 // calls the function directly, while InvokePluginEvent brackets it.
                 s_EventId = -1;
                 d.InvokePluginEventAndData([](int32_t id, void* data) { s_EventId = id; s_EventData = data; }, 9, &s_EventId);
             },
             {"InvokePluginEventAndData"},
             [](RecordingGfxDevice&) { EXPECT_EQ(s_EventId, 9); EXPECT_EQ(s_EventData, &s_EventId); }},
            {216, "InvokePluginExtensionEvent",
             [](RecordingGfxDevice& d) { d.InvokePluginExtensionEvent([](int32_t id, void*) { s_EventId = id; }, nullptr); },
             {"InvokePluginExtensionEvent", "InvokePluginEventAndData"}, [](RecordingGfxDevice&) { EXPECT_EQ(s_EventId, 6); }},
            {219, "InvokePluginEvent",
             [](RecordingGfxDevice& d) { d.InvokePluginEvent([](int32_t id) { s_EventId = id; }, 4); },
             {"InvokePluginEvent", "BeforePluginEvent", "InvalidateState", "AfterPluginEvent", "InvalidateState"},
             [](RecordingGfxDevice&) { EXPECT_EQ(s_EventId, 4); }},
            {268, "AssignGpuQueryObject",
             [](RecordingGfxDevice& d) {
                 // The object is just the slot's own address cast to the type, not a real query
                 // object. The row relies on both bodies writing the slot and leaving what it
                 // points to alone.
                 GpuQueryObject* slot = nullptr;
                 GpuQueryObject* object = reinterpret_cast<GpuQueryObject*>(&slot);
                 d.AssignGpuQueryObject(&slot, object);
                 EXPECT_EQ(slot, object);
                 d.DestroyGpuQueryObject(&slot);
                 EXPECT_EQ(slot, nullptr);
             },
             {"AssignGpuQueryObject", "DestroyGpuQueryObject"}, nullptr},
        };
        return rows;
    }
}

// Runs each generated row with zero arguments and checks the answer, the record and the state, so
// a base body that gains a side effect fails here even if its answer stays the same.
TEST(GfxDeviceBaseBodies, AnsweringBodiesAnswerAndTouchNothing)
{
    for (const ZeroRow& row : kAnswerRows)
    {
        CleanDevice device;
        // Has to be a copy: a reference would follow the change it is meant to reveal.
        const GfxRenderStateValues before = device.GetRenderState();
        EXPECT_EQ(row.call(device), row.expected) << row.number << " " << row.name;
        EXPECT_EQ(device.Names(), std::vector<std::string>{row.name}) << "calls nothing else";
        EXPECT_TRUE(SameRenderState(device.GetRenderState(), before)) << row.name;
        EXPECT_EQ(device.GetFrameStats().passChanges, 0u) << row.name;
    }
}

// Runs the hand-written rows, each under a trace with its number and name, since the expectations
// inside the lambdas do not say which row they belong to.
TEST(GfxDeviceBaseBodies, BodiesDoWhatTheyAreFor)
{
    for (const BodyRow& row : BodyRows())
    {
        SCOPED_TRACE(std::to_string(row.number) + " " + row.operation);
        // Must be a CleanDevice, because the InvalidateState row casts its argument down to that
        // type.
        CleanDevice device;
        row.call(device);
        // Compared before the check runs, as the check may call recorded operations itself.
        EXPECT_EQ(device.Names(), row.calls);
        if (row.check)
            row.check(device);
    }
}

namespace
{
    // Colour targets 0 and 1 as a device answers them.
    struct TargetsDevice : CleanDevice
    {
        RenderSurfaceBase* colors[2] = {};
        RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override
        {
            // Called only to record the query; the test reads the index from that record, and the
            // returned surface is dropped.
            RecordingGfxDevice::GetActiveRenderColorSurface(index);
            return index >= 0 && index < 2 ? colors[index] : nullptr;
        }
    };
}

// The active target's width, height and back-buffer flag are colour target
// 0's, asked of the device; without it they are 0, 0 and false, whatever
// target 1 is.
TEST(GfxDeviceBaseBodies, ActiveTargetQueriesReadColourTargetZero)
{
    // Value-initialized, so the back-buffer flag of the plain surface is zero without being set.
    RenderSurfaceBase plain{}, backBuffer{};
    plain.width = 64;
    plain.height = 32;
    backBuffer.width = 128;
    backBuffer.height = 16;
    backBuffer.backBuffer = 1;
    const struct
    {
        const char* name;
        RenderSurfaceBase* colors[2];
        int32_t width, height;
        bool isBackBuffer;
    } cases[] = {
        {"no target", {nullptr, nullptr}, 0, 0, false},
        {"a surface before the back buffer", {&plain, &backBuffer}, 64, 32, false},
        {"the back buffer", {&backBuffer, nullptr}, 128, 16, true},
        {"the back buffer as target 1 only", {nullptr, &backBuffer}, 0, 0, false},
    };
    // The last case tells a read of target 0 from a search for the first target present: a search
    // would find 128 by 16 there, where 0 by 0 is expected.
    for (const auto& c : cases)
    {
        TargetsDevice device;
        device.colors[0] = c.colors[0];
        device.colors[1] = c.colors[1];
        EXPECT_EQ(device.GetActiveRenderTargetWidth(), c.width) << c.name;
        EXPECT_EQ(device.GetActiveRenderTargetHeight(), c.height) << c.name;
        EXPECT_EQ(device.IsActiveRenderTargetBackBuffer(), c.isBackBuffer) << c.name;
        // Each of the three queries asks the device again, so the colour surface appears three
        // times, once after each query's own name.
        const std::vector<std::string> asked = {"GetActiveRenderTargetWidth", "GetActiveRenderColorSurface", "GetActiveRenderTargetHeight",
                                                "GetActiveRenderColorSurface", "IsActiveRenderTargetBackBuffer", "GetActiveRenderColorSurface"};
        EXPECT_EQ(device.Names(), asked) << c.name;
        for (const RecordingGfxDevice::Call& call : device.calls)
        {
            if (std::string(call.name) == "GetActiveRenderColorSurface")
            {
                EXPECT_EQ(call.arguments, "0") << c.name;
            }
        }
    }
}

// The device's default formats are the render-texture formats of the
// graphics formats the capabilities chose: the second for plain buffers, the
// third for HDR ones.
TEST(GfxDeviceBaseBodies, DefaultFormatsAreTheCapabilitiesRenderTextureFormats)
{
    // The first two numbers go into the capabilities, the other two are the answers expected from
    // the device.
    struct Case
    {
        int32_t plain, hdr;
        int32_t plainFormat, hdrFormat;
        const char* name;
    };
    // Formats 8 and 4 both map to 0. The last row would expose swapped slots: 84 must give 27 for
    // plain buffers while 8 gives 0 for HDR ones.
    const Case cases[] = {
        {8, 48, 0, 2, "8-bit RGBA and half floats"},
        {4, 48, 0, 2, "the sRGB variant renders as 8-bit RGBA"},
        {71, 71, 6, 6, "a 16-bit display takes RGB565 for both"},
        {84, 8, 27, 0, "wide colour, no HDR rendering"},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole program, so the two slots are saved here and
    // written back after the loop. EXPECT failures do not leave the test early, so the restore is
    // still reached.
    const int32_t saved[2] = {caps.defaultFormats[1], caps.defaultFormats[2]};
    for (const Case& c : cases)
    {
        caps.defaultFormats[1] = c.plain;
        caps.defaultFormats[2] = c.hdr;
        CleanDevice device;
        EXPECT_EQ(device.GetDefaultRenderTextureFormat(), c.plainFormat) << c.name;
        EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), c.hdrFormat) << c.name;
    }
    caps.defaultFormats[1] = saved[0];
    caps.defaultFormats[2] = saved[1];
}

namespace
{
    // Plug-in callbacks are plain functions without a context argument, so they log here. Both
    // plug-in tests use this list and clear it first.
    std::vector<std::string> s_PluginCalls;
    void PluginRender(int32_t eventData) { s_PluginCalls.push_back("render " + std::to_string(eventData)); }
    void OtherPluginRender(int32_t eventData) { s_PluginCalls.push_back("other " + std::to_string(eventData)); }
    void PluginDeviceEvent(int32_t eventType) { s_PluginCalls.push_back("event " + std::to_string(eventType)); }
}

// Every plug-in with a render callback gets the event data, each call
// bracketed like a plug-in event on the real device; a plug-in without one
// is skipped, and without a device nothing runs.
TEST(GfxDeviceBaseBodies, PluginRenderCallbacksRunBracketedOnTheRealDevice)
{
    s_PluginCalls.clear();
    AddRenderingPlugin(RenderingPlugin{&PluginDeviceEvent, &PluginRender});
    AddRenderingPlugin(RenderingPlugin{&PluginDeviceEvent, nullptr});
    AddRenderingPlugin(RenderingPlugin{nullptr, &OtherPluginRender});

    CleanDevice caller, real;
    GfxDevice* previous = GetRealGfxDevicePtr();
    // The plug-ins are already registered at this point, so an empty log after the call can only
    // be due to the missing real device.
    SetRealGfxDevice(nullptr);
    caller.RunPluginRenderCallbacks(5);
    EXPECT_TRUE(s_PluginCalls.empty()) << "no device";

    SetRealGfxDevice(&real);
    caller.RunPluginRenderCallbacks(7);
    // Undone before the expectations: the real device is a local that is about to go out of scope,
    // and the plug-in list would otherwise carry over into the next test.
    SetRealGfxDevice(previous);
    ClearRenderingPlugins();

    // Event data 5 never appears, and the plug-in without a render callback leaves no entry.
    EXPECT_EQ(s_PluginCalls, (std::vector<std::string>{"render 7", "other 7"}));
    EXPECT_EQ(caller.Names(), (std::vector<std::string>{"RunPluginRenderCallbacks", "RunPluginRenderCallbacks"}));
    // The brackets are recorded on the real device, not on the caller. Two callbacks with four
    // names each give eight; the skipped plug-in gets no bracket.
    EXPECT_EQ(real.Names(), (std::vector<std::string>{"BeforePluginEvent", "InvalidateState", "AfterPluginEvent", "InvalidateState",
                                                      "BeforePluginEvent", "InvalidateState", "AfterPluginEvent", "InvalidateState"}));
}

// Device events reach the plug-ins that take them, in the order they were
// added.
TEST(GfxDeviceBaseBodies, DeviceEventsReachThePluginsThatTakeThem)
{
    s_PluginCalls.clear();
    AddRenderingPlugin(RenderingPlugin{&PluginDeviceEvent, &PluginRender});
    AddRenderingPlugin(RenderingPlugin{nullptr, &OtherPluginRender});
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    SendGraphicsDeviceEvent(nullptr, 11, kGfxDeviceEventShutdown);
    ClearRenderingPlugins();
    // Sent after the plug-ins were cleared, so it must add nothing to the two entries already
    // logged.
    SendGraphicsDeviceEvent(nullptr, 4, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_PluginCalls, (std::vector<std::string>{"event 0", "event 1"}));
}

TEST(GfxDeviceBaseBodies, UnsupportedOperationsSayWhat)
{
    struct Row
    {
        std::function<void(GfxDevice&)> call;
        const char* message;
    };
    // The whole message is compared, so rewording one in the base class means changing it here.
    const Row rows[] = {
        {[](GfxDevice& d) { d.IssuePluginCustomTextureUpdate(nullptr, TextureID(1), nullptr); },
         "IssuePluginCustomTextureUpdate is not supported by this GfxDevice"},
        {[](GfxDevice& d) { d.CopyBuffer(nullptr, nullptr); }, "CopyBuffer is not supported by this GfxDevice"},
        {[](GfxDevice& d) { d.SetShadersMainThread(nullptr, nullptr); },
         "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"},
    };
    for (const Row& row : rows)
    {
        CleanDevice device;
        // Created after the device, so it does not pick up anything logged while the device was
        // built.
        GfxLogCapture log;
        row.call(device);
        EXPECT_EQ(log.messages, std::vector<std::string>{row.message});
        // The single entry is the unsupported operation itself.
        EXPECT_EQ(device.calls.size(), 1u) << "and does nothing else";
    }
}

TEST(GfxDeviceBaseBodies, ConstantBufferWritesUploadEachBlockAfterTheFence)
{
    RecordingGfxDevice device;
    void* blocks[2] = {};
    const int32_t sizes[2] = {16, 48};
    const uint32_t ids[2] = {3, 4};
    // Begin fills in one pointer for each size; the asserts stop the test before null blocks would
    // be passed on to End.
    device.BeginConstantBufferWrites(blocks, sizes, 2);
    ASSERT_NE(blocks[0], nullptr);
    ASSERT_NE(blocks[1], nullptr);
    // Each block must start on a 16-byte boundary, the second one included, whatever the size of
    // the first.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[1]) % 16, 0u);
    // Drops what Begin recorded, so that the uploads sit at 1 and 2 after the name of End itself.
    device.calls.clear();
    JobFence fence;
    device.EndConstantBufferWrites(&fence, blocks, ids, sizes, 2);
    ASSERT_EQ(device.Names(), (std::vector<std::string>{"EndConstantBufferWrites", "UpdateConstantBuffer", "UpdateConstantBuffer"}));
    // Block, id and size are matched by position: id 3 goes with 16 bytes and id 4 with 48.
    EXPECT_EQ(device.calls[1].arguments, "3, ptr, 16");
    EXPECT_EQ(device.calls[2].arguments, "4, ptr, 48");
}

namespace
{
    // A device whose buffer writes land in one array.
    struct BufferDevice : RecordingGfxDevice
    {
        // Starts as zeroes, which the test uses to recognise bytes that nobody wrote. Offset plus
        // size of a write must stay within 64, since BeginBufferWrite does not check it.
        uint8_t memory[64] = {};
        uint32_t windowOffset = 0;
        void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
        {
            RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
            windowOffset = offset;
            return memory + offset;
        }
    };
}

TEST(GfxDeviceBaseBodies, BufferRangesShareOneWriteWindow)
{
    BufferDevice device;
    const uint8_t a[2] = {1, 2};
    const uint8_t b[3] = {7, 8, 9};
    // Offsets are relative to the start of the window. With a window from 10, the first range
    // lands at bytes 10 and 11 and the second, at offset 6, at 16 to 18.
    const GfxBufferRange ranges[2] = {{0, 2, a}, {6, 3, b}};
    // The last two arguments are the start and end of the window, so one write of 19 - 10 = 9
    // bytes covers both ranges.
    device.UpdateBufferRanges(nullptr, ranges, 2, 10, 19);
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"UpdateBufferRanges", "BeginBufferWrite", "EndBufferWrite"}));
    EXPECT_EQ(device.calls[1].arguments, "null, 10, 9");
    EXPECT_EQ(device.calls[2].arguments, "null, 9") << "the whole span is written";
    // The four zeroes are the gap between the ranges, which is part of the window but is not
    // written by either range.
    const uint8_t expected[9] = {1, 2, 0, 0, 0, 0, 7, 8, 9};
    EXPECT_EQ(std::memcmp(device.memory + 10, expected, sizeof(expected)), 0);
}

}  // namespace GfxDeviceBaseBodyTestsFile
