/*
 * Checks what the Metal base layer does without the full device on top of it. GraphicsJobsDevice
 * is a minimal subclass that lives beside the fixture's device: it records state such as render
 * targets, while calls that need the full device log an error or answer null or false. The full
 * device has to be made first, since the jobs device takes its vertex declarations from that
 * device's cache.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

#include <cstring>
#include <functional>

namespace MetalBaseDefaultsTestsFile
{
    using namespace metaltest;

    // A Metal device that only records work for graphics jobs: the base
    // layer alone, with the frame operations a device must have.
    class GraphicsJobsDevice final : public GfxDeviceMetalBase
    {
    public:
        GraphicsJobsDevice() : GfxDeviceMetalBase(kMemGfxDevice) {}
        bool IsReadyToBeginFrame() override { return true; }
        void BeginFrame() override {}
        void EndFrame() override {}
        void PresentFrame() override {}
        void Finish() override {}
    };

    // The log entries written while it lives, with their types.
    struct LogEntries
    {
        struct Entry
        {
            std::string message;
            LogType type;
        };
        std::vector<Entry> entries;
        // Registers its own address, so the object must stay where it is while it lives. The
        // destructor has to pass the same function and pointer pair to remove it.
        LogEntries() { RegisterLogCallback(&Capture, this); }
        ~LogEntries() { UnregisterLogCallback(&Capture, this); }
        // Copies the text into the entry. A null message is stored as an empty string, because a
        // std::string must not be built from null.
        static void Capture(void* data, const LogEntry& entry, LogType type, bool)
        {
            static_cast<LogEntries*>(data)->entries.push_back({entry.message != nullptr ? entry.message : "", type});
        }
    };

    class MetalBaseDefaults : public MetalDeviceTest
    {
    };

    TEST_F(MetalBaseDefaults, EveryRefusingOperationLogsItsErrorAndChangesNothing)
    {
        MakeDevice();
        RenderSurfaceMetal& color = MakeColor();
        const RenderTargetSetup setup = Targets(&color, nullptr);
        GraphicsJobsDevice jobs;
        // These targets are the state that each case below must leave untouched.
        jobs.SetRenderTargets(&setup);
        // The buffer pointer leads to plain zero bytes and not to a real GfxBuffer. The refusing
        // calls must not use it, and a write through it would show in the byte check after each
        // case.
        uint8_t bytes[16] = {};
        GfxBuffer* const buffer = reinterpret_cast<GfxBuffer*>(bytes);
        const GfxBufferDesc desc;
        // CreateBuffer is the one operation here whose result is tested for null. The others
        // return nothing, so their lambdas answer true and are judged by the log and the unchanged
        // state.
        const struct
        {
            const char* message;
            std::function<bool(GfxDeviceMetalBase&)> call; // true: answered none
        } cases[] = {
            {"CopyBuffer is not supported by this GfxDevice",
             [&](GfxDeviceMetalBase& d) {
                 d.CopyBuffer(buffer, buffer);
                 return true;
             }},
            {"IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
             [](GfxDeviceMetalBase& d) {
                 d.IssuePluginCustomTextureUpdate([](int32_t, void*) { FAIL() << "not called"; }, TextureID(3), nullptr);
                 return true;
             }},
            {"Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
             [](GfxDeviceMetalBase& d) {
                 GpuProgram* none[3] = {};
                 const GpuProgramParameters* parameters[3] = {};
                 d.SetShadersMainThread(none, parameters);
                 return true;
             }},
            {"Can't allocate buffers from graphics jobs", [&](GfxDeviceMetalBase& d) { return d.CreateBuffer(&desc) == nullptr; }},
            {"Can't initialize buffers from graphics jobs",
             [&](GfxDeviceMetalBase& d) {
                 d.UpdateBuffer(buffer, bytes, 0);
                 return true;
             }},
            {"Can't delete buffers from graphics jobs",
             [&](GfxDeviceMetalBase& d) {
                 d.DeleteBuffer(buffer);
                 return true;
             }},
        };
        for (const auto& c : cases)
        {
            // A new capture for each case, so the single entry required below must come from this
            // very call.
            LogEntries log;
            EXPECT_TRUE(c.call(jobs)) << c.message;
            ASSERT_EQ(log.entries.size(), 1u) << c.message;
            EXPECT_EQ(log.entries[0].message, c.message);
            EXPECT_EQ(log.entries[0].type, kLogTypeError) << c.message;
            EXPECT_EQ(jobs.GetActiveRenderColorSurface(0), &color) << c.message;
            for (uint8_t b : bytes)
                EXPECT_EQ(b, 0) << c.message;
        }
        EXPECT_EQ(jobs.GetCommandState().renderEncoder, nullptr);
    }

    TEST_F(MetalBaseDefaults, InheritedDefaults)
    {
        MakeDevice();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The caps are shared by the whole process, so both limits are saved here and put back
        // after the checks.
        const int32_t saved[2] = {caps.maxTextureSize, caps.maxRenderTextureSize};
        // Both limits get the same value, so the result does not depend on which of them is
        // consulted. A side of exactly 16384 is allowed, and one more in either direction is
        // refused.
        caps.maxTextureSize = caps.maxRenderTextureSize = 16384;
        EXPECT_TRUE(gfx->IsRenderTextureSizeSupported(16384, 16384));
        EXPECT_FALSE(gfx->IsRenderTextureSizeSupported(16385, 1));
        EXPECT_FALSE(gfx->IsRenderTextureSizeSupported(1, 16385));
        caps.maxTextureSize = saved[0];
        caps.maxRenderTextureSize = saved[1];

        GraphicsJobsDevice jobs;
        EXPECT_EQ(jobs.CreateAndInitGPUSkinPoseBuffer(), nullptr);
        // Compute programs are the full device's.
        const bool hadCompute = caps.hasComputeShader;
        // Switched on so that the null result below cannot come from a missing compute capability.
        caps.hasComputeShader = true;
        const std::string code = std::string("kernel void computeMain() {}\n") + std::string(12, '\x01');
        GfxDevice& base = jobs;
        EXPECT_EQ(base.CreateComputeProgram(reinterpret_cast<const uint8_t*>(code.data()), (uint32_t)code.size()), nullptr);
        caps.hasComputeShader = hadCompute;

        // Static so that the lambda can reach it without a capture; a lambda that captures would
        // not convert to a plain function pointer. It is cleared because it outlives the test and
        // would keep the calls of an earlier run.
        static std::vector<std::pair<int32_t, void*>> s_Calls;
        s_Calls.clear();
        int data = 0;
        gfx->InvokePluginExtensionEvent([](int32_t id, void* d) { s_Calls.emplace_back(id, d); }, &data);
        ASSERT_EQ(s_Calls.size(), 1u);
        EXPECT_EQ(s_Calls[0].first, 6);
        EXPECT_EQ(s_Calls[0].second, &data);
    }

    TEST_F(MetalBaseDefaults, TheRecordingLayerLeavesResourcesToTheOneDevice)
    {
        MakeDevice();
        GraphicsJobsDevice jobs;
        // Declarations come from the one device's cache.
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        VertexDeclaration* fromJobs = jobs.CreateVertexDeclaration(&layout);
        ASSERT_NE(fromJobs, nullptr);
        // The comparison is bytewise over the whole layout, so the channels that were not set have
        // to match as well.
        EXPECT_EQ(std::memcmp(&AsMetalDeclaration(fromJobs)->channels, &layout, sizeof(layout)), 0);
        // Reading pixels back needs the full device.
        uint8_t pixels[16] = {};
        EXPECT_FALSE(jobs.CaptureScreenshot(0, 0, 2, 2, pixels));
        EXPECT_FALSE(jobs.ReadbackImage(nullptr, 0, 0, 2, 2, 0, 0));
        // The jobs device outlives the full one here. The last call uses the same layout that
        // worked above, so the missing device is the one thing that can turn its answer into null.
        DestroyDevice();
        EXPECT_EQ(jobs.CreateVertexDeclaration(&layout), nullptr) << "no device, no declaration";
    }
}
