// The threaded device client against the device called directly, on the
// same recording device (its records switched off): a frame of 10,000 state
// changes and 2,000 draws recorded in the threaded mode and executed on the
// render thread; a display-list call with 100 patch points, set by hand and
// noted by the parameter writer of a recorded pass; a 16 MiB texture upload
// streamed through the ring against one memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kStateChanges = 10000;
// Must equal the number of draws that Frame makes, one for each fifth state change. It is used
// only to count calls, so changing it alone would falsify the time per call.
constexpr int kDraws = 2000;
constexpr int kPatchPoints = 100;
constexpr uint32_t kUploadSize = 16u << 20;

class QuietDevice : public RecordingGfxDevice
{
public:
    QuietDevice() : RecordingGfxDevice(kGfxRendererMetal) { recording = false; }
};

// The device of the given mode over a quiet recording device.
GfxDevice* MakeDevice(GfxThreadingMode mode)
{
    // The slot has to be filled and the mode set before the client is made, as both decide what
    // the call below builds. The lambda captures nothing, so it can be stored as a plain function.
    GetGfxDeviceModuleSlots().createMetalDevice = [] { return static_cast<GfxDevice*>(NewGfxDevice<QuietDevice>()); };
    SetGfxThreadingMode(mode);
    return MakeGfxDeviceClient(kGfxRendererMetal, 0);
}

// Counterpart of MakeDevice. A device that is itself the registered real device goes through the
// call that destroys that one; any other is deleted as a client. The mode returns to direct only
// after the device is gone.
void DestroyDevice(GfxDevice* device)
{
    if (GetRealGfxDevicePtr() == device)
        DestroyRealGfxDevice();
    else
        DeleteGfxDevice(device);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

// One frame, the same for both modes. The buffers are null because the recording device renders
// nothing; what is measured is the cost of passing the calls on.
void Frame(GfxDevice& device)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const GfxVertexStream stream{nullptr, 12};
    GfxDrawRange range;
    range.indexCount = 6;
    device.BeginFrame();
    for (int i = 0; i < kStateChanges; ++i)
    {
        // Viewport and matrix take turns, 5,000 each. The changing x makes each viewport differ
        // from the one before, so the calls are not plain repeats.
        if (i % 2 == 0)
            device.SetViewport(RectInt(i, 0, 64, 64));
        else
            device.SetWorldMatrix(matrix);
        // True for 0, 5 and so on up to 9,995, which makes 2,000 draws.
        if (i % 5 == 0)
            device.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, nullptr);
    }
    device.EndFrame();
    // The frame ends when the render thread has run it.
    device.Finish();
}

void BM_FrameThroughTheThreadedClient(benchmark::State& state)
{
    GfxDevice* device = MakeDevice(kGfxThreadingModeThreaded);
    for (auto _ : state)
        Frame(*device);
    DestroyDevice(device);
    // State changes and draws count as items, 12,000 a frame; the begin, end and finish calls do
    // not.
    state.SetItemsProcessed(state.iterations() * (kStateChanges + kDraws));
}

void BM_FrameOnTheDeviceDirectly(benchmark::State& state)
{
    GfxDevice* device = MakeDevice(kGfxThreadingModeDirect);
    for (auto _ : state)
        Frame(*device);
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * (kStateChanges + kDraws));
}

// A list of 100 texture settings, each unit patched from the call's sheet.
void BM_DisplayListCall(benchmark::State& state)
{
    GfxDevice* device = MakeDevice(kGfxThreadingModeThreaded);
    // An unchecked cast: it holds only because the device was made in the threaded mode.
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(*device);
    client.BeginRecording();
    const GfxTextureBinding binding{0, TextureID(5)};
    for (int i = 0; i < kPatchPoints; ++i)
    {
        // The offset is taken before the call, while the queue's end is still where the command
        // will begin. With the queue at 100 the patch target is 112. Taken afterwards it would
        // point beyond the command, and a change in the command's layout must change the 12 too.
        const uint32_t at = client.GetCurrentQueue()->GetCurrentSize() + 12;
        client.SetTextures(0, 1, &binding);
        GfxPatchEntry entry;
        entry.target = at;
        // Each patch point reads a different built-in vector, 0 to 99. More than 100 patch points
        // would start again at the first.
        entry.source = GfxPatchSourceBuiltin(kGfxPatchVector, (uint32_t)i % 100);
        entry.wantedCount = 1;
        client.GetCurrentContext().patchInfo.Add(kGfxPatchScalar, entry);
    }
    GfxDisplayList* list = nullptr;
    // Recording ends before the timed loop, which therefore measures only calls of the finished
    // list and the wait for the render thread.
    client.EndRecording(&list, nullptr);
    for (auto _ : state)
    {
        list->Call(nullptr);
        device->Finish();
    }
    // The list is released while the device it was recorded on still exists.
    list->Release();
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kPatchPoints);
}

void BM_DirectTextureCalls(benchmark::State& state)
{
    GfxDevice* device = MakeDevice(kGfxThreadingModeDirect);
    const GfxTextureBinding binding{0, TextureID(5)};
    for (auto _ : state)
    {
        // The same number of texture settings as the list holds, but with a fixed binding and
        // nothing to patch.
        for (int i = 0; i < kPatchPoints; ++i)
            device->SetTextures(0, 1, &binding);
        device->Finish();
    }
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kPatchPoints);
}

// A vertex program of 100 vectors that the frame's sheet gives.
struct PassOfPatchPoints
{
    GpuProgram program;
    GpuProgramParameters layout;
    ShaderPropertySheet sheet;
    // Slot 1 holds the program and its layout, and Apply fills values and patches at the same
    // index. The arrays point at members of this object, so a copy would still refer to the
    // original's program and layout.
    GpuProgram* programs[6] = {nullptr, &program};
    const void* layouts[6] = {nullptr, &layout};

    PassOfPatchPoints()
    {
        // Runs before any property name is turned into an id.
        EnsureShaderVocabulary();
        for (int i = 0; i < kPatchPoints; ++i)
        {
            const std::string name = "_BenchPatchVector" + std::to_string(i);
            // Each vector takes 16 bytes, so the vectors lie end to end: number 1 at 16, the last
            // at 1,584, 1,600 bytes in all. The sheet gets a value under the same name, by which
            // the lookup can find it.
            layout.AddVectorParameter(name.c_str(), 16 * i, 0, 0, 4, -1, -1);
            sheet.SetVector(GetPropertyNameId(name.c_str()), Vector4f((float)i, 1, 2, 3), 0);
        }
        // Closes the layout once all parameters are in it, and before Apply first uses it.
        FinishGpuProgramParameters(layout);
    }
    // The pass application's work: the values, with their places noted
    // while the device records.
    void Apply(GfxDevice& device)
    {
        ShaderParamData data;
        GpuProgramValueLookup lookup;
        lookup.builtins = &device.GetBuiltinParamValues();
        lookup.global = &sheet;
        // Outside a recording both patch pointers are null and only the values are prepared. The
        // same function can so serve the recorded and the direct benchmark.
        const bool recording = device.IsRecordingDisplayList();
        PrepareParameterValues(layout, lookup, data.values[1], recording ? &data.patches[1] : nullptr,
                               recording ? &data.unresolvedTexture : nullptr);
        static_cast<GfxThreadableDevice&>(device).SetShadersOnRenderThread(programs, layouts, &data);
    }
};

// The pass recorded once, then called with the sheet: 100 patch points
// from the parameter writer.
void BM_DisplayListOfAPass(benchmark::State& state)
{
    // Declared ahead of the device and destroyed on return, so the program, layout and sheet
    // outlive the device that is given pointers to them.
    PassOfPatchPoints pass;
    GfxDevice* device = MakeDevice(kGfxThreadingModeThreaded);
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(*device);
    client.BeginRecording();
    pass.Apply(client);
    GfxDisplayList* list = nullptr;
    client.EndRecording(&list, &pass.sheet);
    // Ending a recording can leave no list. The benchmark then reports an error instead of a time,
    // and the device is still destroyed, which also resets the threading mode.
    if (list == nullptr)
    {
        state.SkipWithError("the pass was not kept");
        DestroyDevice(device);
        return;
    }
    for (auto _ : state)
    {
        // Called with the very sheet the pass was recorded with, so the patched vectors are found
        // under the same names.
        list->Call(&pass.sheet);
        device->Finish();
    }
    list->Release();
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kPatchPoints);
}

// The same pass applied on the device directly, its values prepared anew.
void BM_DirectPass(benchmark::State& state)
{
    PassOfPatchPoints pass;
    GfxDevice* device = MakeDevice(kGfxThreadingModeDirect);
    for (auto _ : state)
    {
        // Looks up and prepares all 100 values on each pass, the work that the recorded list
        // replaces with patching.
        pass.Apply(*device);
        device->Finish();
    }
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kPatchPoints);
}

std::vector<uint8_t>& Image()
{
    // Filled on the first call and then shared, so both upload benchmarks read the same source
    // bytes.
    static std::vector<uint8_t> image(kUploadSize, 0x3C);
    return image;
}

void BM_UploadThroughTheRing(benchmark::State& state)
{
    GfxDevice* device = MakeDevice(kGfxThreadingModeThreaded);
    GfxTextureUpload upload;
    upload.data = Image().data();
    upload.size = kUploadSize;
    // 2,048 x 2,048 at four bytes a pixel is 16,777,216 bytes, exactly kUploadSize. The size and
    // the sides have to be changed together.
    upload.width = 2048;
    upload.height = 2048;
    for (auto _ : state)
    {
        device->UploadTexture2D(TextureID(9), &upload);
        // Waiting inside the loop includes the render thread's share of the upload and keeps
        // uploads from queueing up across iterations.
        device->Finish();
    }
    DestroyDevice(device);
    state.SetBytesProcessed(state.iterations() * (int64_t)kUploadSize);
}

void BM_UploadAsOneMemcpy(benchmark::State& state)
{
    // The vector is zero-filled here, so its memory has been touched before the timed copies
    // start.
    std::vector<uint8_t> target(kUploadSize);
    for (auto _ : state)
    {
        std::memcpy(target.data(), Image().data(), kUploadSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kUploadSize);
}

// Wall-clock time is needed for the threaded runs, whose work is partly on the render thread; the
// direct ones use it too, so that the ratios compare like with like.
BENCHMARK(BM_FrameThroughTheThreadedClient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameOnTheDeviceDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayListCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DirectTextureCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DisplayListOfAPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DirectPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UploadThroughTheRing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadAsOneMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_FrameThroughTheThreadedClient", "BM_FrameOnTheDeviceDirectly", "(a frame of 10,000 state changes and 2,000 draws)");
        r.PrintRatio("BM_DisplayListCall", "BM_DirectTextureCalls", "(a display list of 100 patch points against the calls made directly)");
        r.PrintRatio("BM_DisplayListOfAPass", "BM_DirectPass", "(a recorded pass of 100 patch points against the pass applied directly)");
        r.PrintRatio("BM_UploadThroughTheRing", "BM_UploadAsOneMemcpy", "(a 16 MiB texture streamed through the ring)");
        // Seconds for one frame, divided by its 12,000 calls: a frame of 0.0024 s prints as 200.0
        // ns per call and 2.400 ms.
        const double frame = r.Seconds("BM_FrameThroughTheThreadedClient");
        if (frame > 0)
            std::printf("threaded client: %.1f ns per call, %.3f ms per frame\n", frame * 1e9 / (kStateChanges + kDraws), frame * 1e3);
    });
}
