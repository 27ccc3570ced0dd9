/*
 * Drives the graphics device interface through a direct device, a non-threaded client and a
 * threaded client, and checks what a recording device underneath receives. A typical test makes a
 * device, clears the recorded calls, makes its own and reads the record back through Calls or
 * Names, which in threaded mode first sync with the render thread by a Finish of their own.
 * Written gives the position in the command stream, so an unchanged value proves that a call sent
 * nothing. Where the render thread must run late, MakeUnstarted holds the commands back until
 * RunWorker.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"

namespace GfxDeviceClientTestsFile
{
using Call = RecordingGfxDevice::Call;

// Fills byte i with i * 31 + seed, cut to 8 bits: Pattern(64, 3) starts 3, 34, 65. As 31 is odd,
// 256 neighbouring bytes all differ, so data that arrives shifted, cut short or from the wrong
// offset changes the recorded content.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t)(i * 31 + seed);
    return bytes;
}

// One frame of everything a renderer does, made on whatever device is
// current: the direct device or a client in front of it.
void RunScriptedFrames(GfxDevice& device, GfxDeviceClient* client)
{
    // Both buffers hold 64 bytes, and the writes below stay inside that: bytes 8 to 24 for the
    // mapped write, and bytes 0 to 26 for the ranged update.
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = device.CreateBuffer(&desc);
    GfxBuffer* second = device.CreateBuffer(&desc);

    device.BeginFrame();
    GfxBlendState blend;
    blend.renderTargets[0].srcBlend = 5;
    const DeviceBlendState* blendState = device.CreateBlendState(&blend);
    device.SetBlendState(blendState);
    GfxDepthState depth;
    depth.depthFunc = 4;
    device.SetDepthState(device.CreateDepthState(&depth));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = 2.0f;
    device.SetWorldMatrix(matrix);
    device.SetViewMatrix(matrix);
    device.SetProjectionMatrix(matrix);
    device.SetViewport(RectInt(1, 2, 300, 200));
    device.SetScissorRect(RectInt(4, 5, 60, 70));
    device.DisableScissor();

    // The size goes into the surface record before the platform call that creates the surface. The
    // client and the direct device follow the same order, so the script needs no branch here.
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    color->width = 32;
    color->height = 16;
    device.CreateColorRenderSurfacePlatform(color, 8);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    ValidateSetRenderTargets(device, setup);
    device.Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);

    std::vector<uint8_t> bytes = Pattern(64, 3);
    // The copy is skipped when the device gives no memory, but the write is ended either way, so
    // begin and end stay paired. It covers 16 bytes from offset 8.
    if (void* target = device.BeginBufferWrite(buffer, 8, 16))
        std::memcpy(target, bytes.data(), 16);
    device.EndBufferWrite(buffer, 16);
    device.UpdateBuffer(second, bytes.data(), 0);
    // Two separate ranges, 4 bytes at offset 0 and 6 bytes at offset 20, with a gap between them.
    // The last two arguments of the call give the span that holds both: it starts at 0 and ends at
    // 20 + 6 = 26. The sources lie 10 and 30 bytes into the pattern, so a mixed-up source pointer
    // changes the content.
    GfxBufferRange ranges[2] = {{0, 4, bytes.data() + 10}, {20, 6, bytes.data() + 30}};
    device.UpdateBufferRanges(buffer, ranges, 2, 0, 26);

    // One image of exactly 4 MiB and one a single byte larger. The low bit of the size picks the
    // texture, 40 for the first and 41 for the second, and the height is 1024 for both because the
    // division by 4096 drops the extra byte.
    for (size_t size : {size_t(0x400000), size_t(0x400001)})
    {
        // The image dies at the end of each turn of the loop, before a threaded client is asked to
        // sync, so the upload can't rely on the caller's pointer afterwards.
        std::vector<uint8_t> image = Pattern(size, (uint8_t)size);
        GfxTextureUpload upload;
        upload.data = image.data();
        upload.size = size;
        upload.width = 1024;
        upload.height = (int32_t)(size / 4096);
        device.UploadTexture2D(TextureID(40 + (uint32_t)(size & 1)), &upload);
    }
    // Binds the two textures uploaded above, to slots 0 and 3. The gap between the slots shows
    // whether the slot numbers travel with the textures instead of being taken from their place in
    // the array.
    const GfxTextureBinding textures[2] = {{0, TextureID(40)}, {3, TextureID(41)}};
    device.SetTextures(0, 2, textures);

    device.ImmediateBegin(0, 0);
    device.ImmediateVertex(1, 2, 3);
    device.ImmediateColor(1, 0, 0, 1);
    device.ImmediateVertex(4, 5, 6);
    device.ImmediateEnd();

    // Takes its target as a parameter so that the same two setters can be recorded by a client or
    // run directly on the device. Both branches below must lead to the same calls, or the streams
    // can't match.
    auto listContent = [&](GfxDevice& target) {
        target.SetViewport(RectInt(7, 8, 9, 10));
        target.SetWorldMatrix(matrix);
    };
    if (client != nullptr)
    {
        client->BeginRecording();
        listContent(*client);
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(client->EndRecording(&list, nullptr));
        // ASSERT_NE returns from this helper alone. The calling test goes on and compares a script
        // that broke off here, so a missing list shows up there as a second failure.
        ASSERT_NE(list, nullptr);
        list->Call(nullptr);
        // Gives up the caller's reference right after the call, possibly before the render thread
        // has run the list. The second run must reach the device all the same.
        list->Release();
    }
    else
    {
        // What a recorded list does: run once at its end, once per call.
        listContent(device);
        listContent(device);
    }

    // Dynamic geometry: written here, filled and drawn wherever the real
    // device's dynamic buffers live.
    DynamicVBOChunk chunk;
    // Asks for three vertices of 12 bytes and three indices. The 36 bytes copied below are exactly
    // 12 * 3, and they fit in the 64-byte pattern.
    if (device.GetDynamicVBO().GetChunk(12, 3, 3, 0, chunk))
    {
        std::memcpy(chunk.vertexPointer, bytes.data(), 36);
        // Writes the indices in falling order, 2, 1, 0, so that they differ from the order in
        // which the vertices lie.
        for (uint16_t i = 0; i < 3; ++i)
            chunk.indexPointer[i] = (uint16_t)(2 - i);
        // The release states how many vertices and indices were really written, here as many as
        // were reserved, and it has to come before the draw, which uses the chunk just released.
        device.GetDynamicVBO().ReleaseChunk(3, 3);
        device.GetDynamicVBO().DrawChunk(nullptr);
    }

    const GfxVertexStream stream{buffer, 12};
    GfxDrawRange range;
    range.indexCount = 6;
    range.firstIndexByte = 4;
    device.DrawBuffers(second, 0, &stream, 1, &range, 1, nullptr);
    // The fence is waited on as soon as it is made, which makes the threaded client catch up in
    // the middle of the frame. ComparedCall drops both calls from the comparison.
    const uint32_t fence = device.InsertCPUFence();
    device.WaitOnCPUFence(fence);
    device.EndFrame();
    device.PresentFrame();
    // An empty second frame, so the comparison also covers a frame that starts after a present and
    // has nothing in it.
    device.BeginFrame();
    device.EndFrame();
    device.PresentFrame();
    device.DeleteBuffer(buffer);
    device.DeleteBuffer(second);
    device.DeallocRenderSurface(color);
}

// The calls the comparison leaves out: the hand-over of the device between
// threads, the creation finish, the program's own syncs, the fences the
// client answers itself, and the upload preparation the client adds before
// a surface is made, and what it reads of the real device for its mirrors
// (the state version, the back buffer a null target stands for).
bool ComparedCall(const Call& call)
{
    // Made a string so that the comparisons below look at the text of the name, in whatever form
    // the record keeps it.
    const std::string name = call.name;
    return name != "AcquireThreadOwnership" && name != "ReleaseThreadOwnership" && name != "FinishCreation" && name != "Finish" &&
        name != "PrepareTextureForUpload" && name != "InsertCPUFence" && name != "WaitOnCPUFence" && name != "GetStateVersion" &&
        name != "GetBackBufferColorSurface" && name != "GetBackBufferDepthSurface";
}

// Turns each compared call into "Name(arguments)" and keeps the order, so one comparison of two
// lists checks names, arguments and sequence together. An address is recorded as a plain "ptr",
// which keeps the text the same from one device to another.
std::vector<std::string> Comparable(const std::vector<Call>& calls)
{
    std::vector<std::string> out;
    for (const Call& call : calls)
        if (ComparedCall(call))
            out.push_back(std::string(call.name) + "(" + call.arguments + ")");
    return out;
}

// Adds nothing to the fixture. It exists because TEST_F takes the name of the suite from its
// class; Make, Client, Real, Calls, Names and Destroy come from ThreadedClientFixture.
class GfxDeviceClientTest : public ThreadedClientFixture
{
};

// Runs the same script in three modes and takes the direct device's stream, at index 0, as the
// reference for the other two. A call that a client adds, drops, reorders or changes makes the
// lists differ, unless ComparedCall leaves it out.
TEST_F(GfxDeviceClientTest, AScriptedFrameReachesTheDeviceAlikeInEveryMode)
{
    GfxTestWatchdog watchdog("the scripted frame");
    std::vector<std::string> streams[3];
    const GfxThreadingMode modes[3] = {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded};
    for (int i = 0; i < 3; ++i)
    {
        GfxDevice& device = Make(modes[i]);
        // There is no client in direct mode, so Client() may be asked for only from the second
        // turn on. The null pointer also tells the script to run the list content directly.
        GfxDeviceClient* client = i == 0 ? nullptr : &Client();
        if (client != nullptr)
            watchdog.Watch(&client->GetWorker());
        // Drops what creation recorded, so each stream starts with the first call of the script.
        Real().calls.clear();
        RunScriptedFrames(device, client);
        streams[i] = Comparable(Calls());
        if (i == 2)
        {
            // The expected name is cut to its first 15 characters and so ends in "DeviceW". Linux
            // keeps at most 15 characters of a thread name, and the full one has 20.
            EXPECT_EQ(Real().drawThreadName, std::string("VezozGfxDeviceWorker").substr(0, 15));
        }
        // The watchdog is declared outside the loop and outlives each client. It must let go of
        // the worker before Destroy ends the client that holds it.
        watchdog.Watch(nullptr);
        Destroy();
    }
    // Two empty lists would be equal, so without this line a script that recorded nothing would
    // pass the comparisons below.
    ASSERT_FALSE(streams[0].empty());
    EXPECT_EQ(streams[1], streams[0]) << "the non-threaded client";
    EXPECT_EQ(streams[2], streams[0]) << "the threaded client";
}

// Creation shows its choice in three ways: the line it prints, whether the device handed out is
// another object than the real one, and whether the client's worker has a thread. The table gives
// the expected answers for each mode.
TEST_F(GfxDeviceClientTest, TheModesDecideWhatCreationMakes)
{
    // "printed" is the whole expected output, empty for the modes without a client; "client" says
    // whether a client stands in front of the real device, and "thread" whether that client has a
    // thread of its own.
    struct Case
    {
        GfxThreadingMode mode;
        const char* printed;
        bool client;
        bool thread;
    };
    const Case cases[] = {
        {kGfxThreadingModeDirect, "", false, false},
        {kGfxThreadingModeDirectJobs, "", false, false},
        {kGfxThreadingModeNonThreaded, "GfxDevice: creating device client; threaded=0\n", true, false},
        {kGfxThreadingModeThreaded, "GfxDevice: creating device client; threaded=1\n", true, true},
    };
    for (const Case& c : cases)
    {
        // The capture encloses creation alone. GetCapturedStdout ends it, so it must run in each
        // turn before the next capture starts.
        testing::internal::CaptureStdout();
        GfxDevice& device = Make(c.mode);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.mode;
        // With a client in front, the device that callers get has another address than the real
        // one. Without a client the two addresses are the same.
        EXPECT_EQ(&device != GetRealGfxDevicePtr(), c.client) << c.mode;
        if (c.client)
        {
            EXPECT_EQ(Client().GetWorker().HasThread(), c.thread) << c.mode;
            EXPECT_EQ(Client().GetRenderer(), kGfxRendererMetal) << "the client takes the real renderer";
        }
        Destroy();
    }
}

// With no thread there is nothing to wait for, so the fences are answered on the spot. Display
// lists still hold their commands back, and the order of names below shows when each call really
// reached the device.
TEST_F(GfxDeviceClientTest, TheNonThreadedClientAnswersFencesAtOnceAndStillRecordsLists)
{
    GfxDevice& device = Make(kGfxThreadingModeNonThreaded);
    // The threaded client never issues 0, as the fence test shows, so here 0 means that no fence
    // was made. A number that was never issued counts as passed too.
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_TRUE(device.HasCPUFencePassed(12345));
    Real().calls.clear();
    // While recording, state setters go into the list and draws run at once.
    Client().BeginRecording();
    device.SetViewport(RectInt(1, 1, 2, 2));
    device.DrawBuffers(nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    // The viewport was set first, yet only the draw has arrived: the setter waits in the list
    // until the recording ends.
    EXPECT_EQ(Names(), (std::vector<std::string>{"DrawBuffers"}));
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(Names(), (std::vector<std::string>{"DrawBuffers", "SetViewport"})) << "the end of a recording runs it once";
    list->Call(nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DrawBuffers", "SetViewport", "SetViewport"}));
    list->Release();
}

// Taking ownership lets the main thread call the real device directly, and handing it back sends
// state through the ring again. Ownership is counted, so just the outermost acquire and release
// write commands; the positions in the stream make that visible.
TEST_F(GfxDeviceClientTest, OwnershipNestsAndMovesStateSettersToTheCallingThread)
{
    GfxTestWatchdog watchdog("ownership");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    // These positions are the only sign of what was sent: afterFirst must lie beyond before, and
    // the second acquire must leave it where it is.
    const uint32_t before = Written();
    device.AcquireThreadOwnership();
    const uint32_t afterFirst = Written();
    device.AcquireThreadOwnership();
    EXPECT_EQ(Written(), afterFirst) << "a nested acquire writes nothing";
    EXPECT_GT(afterFirst, before);
    EXPECT_TRUE(IsRealGfxDeviceOwnerThread());

    // The main thread owns the device: state goes straight to it.
    GfxBlendState blend;
    const DeviceBlendState* state = device.CreateBlendState(&blend);
    device.SetBlendState(state);
    // Read without a sync. That works because this thread owns the device, so the setter has
    // already run here and its call is the last one recorded.
    EXPECT_EQ(Real().calls.back().name, std::string("SetBlendState"));
    const uint32_t beforeDraw = Written();
    device.DrawBuffers(nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_GT(Written(), beforeDraw) << "draws still go through the ring";
    // The render thread draws meanwhile; the test device keeps one list of
    // calls, so the test waits for the draw before it calls the device again.
    device.WaitOnCPUFence(device.InsertCPUFence());
    // Taken after the fence's own commands, so what is added from here on comes from the two
    // releases alone.
    const uint32_t afterDraw = Written();

    device.ReleaseThreadOwnership();
    EXPECT_EQ(Written(), afterDraw) << "the inner release writes nothing";
    device.ReleaseThreadOwnership();
    // Four bytes are the command's id with no arguments behind it. The inner release added
    // nothing, so this is the whole difference.
    EXPECT_EQ(Written(), afterDraw + 4) << "the outermost release writes its command";
    EXPECT_FALSE(IsRealGfxDeviceOwnerThread());
    // Names syncs by a Finish of its own, and that one stands last in the record. It gets there
    // through the render thread, which has the device again after the outermost release.
    EXPECT_EQ(Names().back(), std::string("Finish"));
}

// Covers both ends of the fence numbers: the main thread's counter, which steps over 0 when it
// wraps, and the render thread's count, which is compared by difference so that the order survives
// the wrap.
TEST_F(GfxDeviceClientTest, FencesWrapAndAFenceNotIssuedWaitsForNothing)
{
    GfxTestWatchdog watchdog("fences");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    const uint32_t first = device.InsertCPUFence();
    EXPECT_EQ(first, 1u);
    device.WaitOnCPUFence(first);
    EXPECT_TRUE(device.HasCPUFencePassed(first));
    // From 0xFFFFFFFE the next fence is 0xFFFFFFFF. The one after it would wrap to 0, which is
    // skipped, so it is 1 again.
    Client().SetCPUFenceCounterForTesting(0xFFFFFFFEu);
    EXPECT_EQ(device.InsertCPUFence(), 0xFFFFFFFFu);
    EXPECT_EQ(device.InsertCPUFence(), 1u) << "the counter skips 0";
    {
        GfxLogCapture log;
        // The last fence issued was 1, so 2 does not exist yet. Waiting for it could block for
        // good; the call logs a message and returns.
        device.WaitOnCPUFence(2);
        EXPECT_EQ(log.messages, (std::vector<std::string>{"CPU fence is invalid or very old!"}));
    }
    // The worker counts its own fences: 3 passed so far, ordered by difference.
    device.Finish();
    // Three fences were inserted, so the worker's count is 3, although the numbers handed out were
    // 1, 0xFFFFFFFF and 1.
    EXPECT_TRUE(device.HasCPUFencePassed(3));
    EXPECT_FALSE(device.HasCPUFencePassed(4));
    // In 32 bits, 3 - 0xFFFFFFF0 is 19, a small step forward, so this fence counts as passed. For
    // fence 4 the difference is 3 - 4 = -1, and it is still to come. A plain comparison of the two
    // numbers would get this one wrong.
    EXPECT_TRUE(device.HasCPUFencePassed(0xFFFFFFF0u)) << "older across the wrap";
}

// Two presents without a BeginFrame between them may ask for just one signal. The test reads the
// second present's record out of the ring to see its flag, then goes through two more frames to
// show that waits and signals stay matched.
TEST_F(GfxDeviceClientTest, ASecondPresentDoesNotAskForASignal)
{
    GfxTestWatchdog watchdog("presents");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    ThreadedStreamBuffer& ring = *Client().GetCurrentQueue();
    device.PresentFrame();
    // The position before the second present is also the offset of its record, which is used below
    // to find the record in the ring.
    const uint32_t second = Written();
    device.PresentFrame();
    EXPECT_EQ(Client().GetPresentCount(), 2);
    // The second record: id, then the byte flag, the hint and the frame.
    uint8_t record[16];
    std::memcpy(record, ring.GetReadDataPointer() + second, 16);
    // The fields are copied out of the bytes with memcpy, so the record needs no alignment. The id
    // lies at 0, the flag in the single byte at 4, the hint at 8 and the frame at 12; the three
    // bytes after the flag are not looked at.
    uint32_t id, frame;
    int32_t hint;
    std::memcpy(&id, record, 4);
    std::memcpy(&hint, record + 8, 4);
    std::memcpy(&frame, record + 12, 4);
    EXPECT_EQ(id, 10098u);
    EXPECT_EQ(record[4], 0) << "the second present carries wait flag 0";
    EXPECT_EQ(hint, -1);
    EXPECT_EQ(frame, 2u);
    // BeginFrame takes the one signal that the first present asked for. Had the second present
    // signalled as well, one post would be left over, and the wait in a later frame could return
    // before its own present was done.
    device.BeginFrame();
    EXPECT_FALSE(Client().IsPresentPending());
    device.EndFrame();
    device.PresentFrame();
    device.BeginFrame();
    EXPECT_FALSE(Client().IsPresentPending()) << "each wait matches one post, so this one returns too";
}

// A call that returns a value has to wait for the render thread, since the answer comes from the
// real device. While a list is recorded, the same kind of call goes into the list instead and must
// not wait for a command that has not been sent.
TEST_F(GfxDeviceClientTest, AWaitingCallAnswersFromTheRenderThreadAndARecordedOneWaitsForNothing)
{
    GfxTestWatchdog watchdog("waiting calls");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    // The storage call gives back what the real device answered, so the main thread blocks here
    // until the render thread has run it.
    const GfxTextureStorageResult storage = device.CreateTexture2DStorage(TextureID(3), 4, 4, 0, 0);
    EXPECT_EQ(storage.first, 1) << "the real device's answer";
    EXPECT_EQ(storage.second, 1);
    Real().calls.clear();
    Client().BeginRecording();
    device.Finish();
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(Client().EndRecording(&list, nullptr));
    list->Call(nullptr);
    list->Release();
    // The recorded Finish runs once when the recording ends and once for list->Call. The third
    // comes from Names, which syncs before it reads.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Finish", "Finish", "Finish"})) << "twice from the list, once to sync";
}

// Skinning requests are copied into the stream: the caller's record may
// change at once, and the render thread drops the pose's reference.
TEST_F(GfxDeviceClientTest, SkinningRequestsReachTheRenderThreadAsTheyWereMade)
{
    GfxTestWatchdog watchdog("skinning");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    uint64_t poseObject = 0;
    GPUSkinPoseBuffer* poseBuffer = reinterpret_cast<GPUSkinPoseBuffer*>(&poseObject);
    SkinPoseData* pose = SkinPoseData::Create(3);
    // The call hands one reference to the device. The extra one keeps the pose alive, so that its
    // count can still be read after the render thread dropped its own: 1 + 1 - 1 = 1.
    pose->refCount.fetch_add(1);
    device.UpdateSkinPoseBuffer(poseBuffer, pose);
    GPUSkinningInfo info;
    info.poseBuffer = poseBuffer;
    info.vertexCount = 7;
    info.bonesPerVertex = 2;
    info.streamCount = 2;
    info.streams[1].stride = 16;
    device.SkinOnGPU(info);
    // Changed after the call on purpose. The recorded text must still say 7 vertices and "last",
    // the values the request had when it was made.
    info.vertexCount = 99;
    info.last = false;
    device.Finish();
    const std::vector<Call> calls = Calls();
    // Calls 0 and 1 are indexed below. The assertion ends the test first if the record is shorter.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::string(calls[0].name), "UpdateSkinPoseBuffer");
    EXPECT_NE(calls[0].arguments.find(" bones 3"), std::string::npos) << calls[0].arguments;
    EXPECT_EQ(std::string(calls[1].name), "SkinOnGPU");
    EXPECT_NE(calls[1].arguments.find(" vertices 7 per vertex 2 streams 2 stride 16 last"), std::string::npos) << calls[1].arguments;
    EXPECT_EQ(pose->refCount.load(), 1) << "the device dropped its reference";
    // Gives up the test's own reference, the last one left.
    pose->Release();
}

// What the registered callbacks saw: the device (client or real) and phase.
std::vector<std::string> g_CallbackRuns;
// Used for its address alone, to tell the client from the real device. Each test that registers
// RecordCallback sets it first and clears g_CallbackRuns.
GfxDevice* g_CallbackClient = nullptr;
// Notes one run as, for example, "client 0" or "real 1". The list has no lock, and the second
// phase may run on the render thread, so tests read it only after a call that has waited for that
// thread.
void RecordCallback(GfxDevice& device, int32_t phase)
{
    g_CallbackRuns.push_back(std::string(&device == g_CallbackClient ? "client " : "real ") + std::to_string(phase));
}

// A lost device inside a frame: the frame's geometry work finishes and the
// frame ends before the real device recovers on the main thread (which owns
// the device meanwhile); only a
// recovered device begins the frame again.
TEST_F(GfxDeviceClientTest, HandleInvalidStateEndsTheFrameAndBeginsItAgainOnRecovery)
{
    // Each row gives the state before the reset and the calls expected from it. The two
    // SetOwnerThread entries stand on either side of HandleInvalidState: the device moves to the
    // main thread and back. EndFrame appears only when a frame was open, and the second BeginFrame
    // only when the device also recovered.
    const struct
    {
        bool insideFrame, recovers;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, {"BeginFrame", "DeleteBuffer", "CompleteAllGeometryJobs", "EndFrame", "SetOwnerThread", "HandleInvalidState", "SetOwnerThread", "BeginFrame"}},
        {true, false, {"BeginFrame", "DeleteBuffer", "CompleteAllGeometryJobs", "EndFrame", "SetOwnerThread", "HandleInvalidState", "SetOwnerThread"}},
        {false, true, {"DeleteBuffer", "CompleteAllGeometryJobs", "SetOwnerThread", "HandleInvalidState", "SetOwnerThread"}},
    };
    for (const auto& c : cases)
    {
        GfxTestWatchdog watchdog("invalid state");
        GfxDevice& device = Make(kGfxThreadingModeThreaded);
        watchdog.Watch(&Client().GetWorker());
        // A drawn dynamic chunk: the render thread made a dynamic vertex
        // buffer, which the reset deletes there.
        DynamicVBOChunk chunk;
        // Reserves three 12-byte vertices and no indices. An ASSERT, because the next lines use
        // the chunk.
        ASSERT_TRUE(device.GetDynamicVBO().GetChunk(12, 3, 0, 0, chunk));
        device.GetDynamicVBO().ReleaseChunk(3, 0);
        device.GetDynamicVBO().DrawChunk(nullptr);
        // A registered callback runs its first phase here, its second with
        // the real device.
        g_CallbackClient = &device;
        g_CallbackRuns.clear();
        device.RegisterCallback(&RecordCallback);
        device.Finish();
        // Cleared only after the Finish above. Without that sync, the render thread could still
        // add calls from the setup after the list was emptied.
        Real().calls.clear();
        if (c.insideFrame)
            device.BeginFrame();
        device.Finish();
        // The Finish before this has drained the ring, so the render thread has no earlier command
        // left to run when the real device is marked as lost.
        Real().validState = false;
        Real().recovers = c.recovers;
        EXPECT_EQ(device.HandleInvalidState(), c.recovers);
        std::vector<std::string> names;
        // Leaves out the syncs and the hand-over requests, so the expected lists hold just the
        // steps of the reset in their order.
        for (const std::string& name : Names())
            if (name != "Finish" && name != "AcquireThreadOwnership" && name != "ReleaseThreadOwnership")
                names.push_back(name);
        EXPECT_EQ(names, c.calls) << c.insideFrame << c.recovers;
        EXPECT_EQ(g_CallbackRuns, (std::vector<std::string>{"client 0", "real 1"}));
        // The flag ends up set in the first row alone, where a frame was open and the device
        // recovered. In the second row the frame was ended and not begun again.
        EXPECT_EQ(device.GetInsideFrameFlag(), c.insideFrame && c.recovers);
        Destroy();
    }
}

// Without the ring (no thread, or the main thread owning the device) the
// client's own callbacks still run both phases, the second with the real
// device.
TEST_F(GfxDeviceClientTest, RegisteredCallbacksRunWithoutTheRingToo)
{
    // The two ways to be without the ring: a client with no thread at all, and a threaded client
    // whose device the main thread has taken.
    for (const bool owned : {false, true})
    {
        GfxTestWatchdog watchdog("callbacks");
        GfxDevice& device = Make(owned ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
        watchdog.Watch(&Client().GetWorker());
        g_CallbackClient = &device;
        g_CallbackRuns.clear();
        device.RegisterCallback(&RecordCallback);
        if (owned)
            device.AcquireThreadOwnership();
        // Both phases have to be over when this call returns, since no command carries the second
        // one to another thread.
        device.InvokeRegisteredCallbacks();
        if (owned)
            device.ReleaseThreadOwnership();
        EXPECT_EQ(g_CallbackRuns, (std::vector<std::string>{"client 0", "real 1"})) << owned;
        watchdog.Watch(nullptr);
        Destroy();
    }
}

// RunOnRenderThread: recorded, its main-thread half runs at once on the
// client and the other on the render thread with the real device; direct,
// only the render-thread half runs.
std::vector<std::string> g_RenderThreadHalves;
// Compared by address, as in RecordCallback, to see which device each half was given.
GfxDevice* g_ClientForHalves = nullptr;
// Puts three facts into one text: the device, the half, and the thread it ran on. "real render on
// worker" is the render-thread half, called with the real device on the render thread.
void RecordHalf(GfxDevice& device, bool onRenderThread)
{
    g_RenderThreadHalves.push_back(std::string(&device == g_ClientForHalves ? "client" : "real") + (onRenderThread ? " render" : " main") +
                                   (CurrentThread::IsMainThread() ? " on main" : " on worker"));
}

// The order in the list matters as well: with a thread, the main half runs during the call and the
// other follows on the worker. Without one, the render half alone runs, on the main thread but
// with the real device.
TEST_F(GfxDeviceClientTest, RunOnRenderThreadRunsEachHalfWhereItBelongs)
{
    const struct
    {
        GfxThreadingMode mode;
        std::vector<std::string> halves;
    } cases[] = {
        {kGfxThreadingModeThreaded, {"client main on main", "real render on worker"}},
        {kGfxThreadingModeNonThreaded, {"real render on main"}},
    };
    for (const auto& c : cases)
    {
        GfxTestWatchdog watchdog("render-thread callback");
        GfxDevice& device = Make(c.mode);
        g_ClientForHalves = &device;
        g_RenderThreadHalves.clear();
        device.RunOnRenderThread(&RecordHalf);
        // Waits until the worker's half has run, so that the list is complete and no longer
        // written to when it is compared.
        device.Finish();
        EXPECT_EQ(g_RenderThreadHalves, c.halves) << c.mode;
        Destroy();
    }
}

// A re-initialised device hands out new back buffers: the proxies the
// client gave out stand for them from then on, threaded or not.
TEST_F(GfxDeviceClientTest, ReinitializeDeviceStateRefreshesTheBackBufferProxies)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreaded})
    {
        GfxTestWatchdog watchdog("reinitialize");
        GfxDevice& device = Make(mode);
        // The real device gets the addresses of these two locals as its back buffers. They live
        // for one turn of the loop, so the pointers are set back to null before the device is
        // destroyed.
        RenderSurfaceBase color{}, depth{};
        Real().backBufferColor = &color;
        Real().backBufferDepth = &depth;
        const int data = 5;
        device.ReinitializeDeviceState(&data);
        // The proxy is what callers hold; RealSurfaceOf shows which real surface it leads to after
        // the device was initialised again.
        EXPECT_EQ(RealSurfaceOf(device.GetBackBufferColorSurface()), &color) << mode;
        EXPECT_EQ(RealSurfaceOf(device.GetBackBufferDepthSurface()), &depth) << mode;
        const std::vector<std::string> names = Names();
        EXPECT_NE(std::find(names.begin(), names.end(), "ReinitializeDeviceState"), names.end()) << mode;
        Real().backBufferColor = nullptr;
        Real().backBufferDepth = nullptr;
        Destroy();
    }
    // The data has no size to copy: the call runs while the caller holds
    // it, never later from a display list.
    GfxTestWatchdog watchdog("reinitialize while recording");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    Client().BeginRecording();
    int data = 5;
    device.ReinitializeDeviceState(&data);
    // Changed between the call and the end of the recording. A call that had been put off into the
    // list would show 6.
    data = 6;
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(Client().EndRecording(&list, nullptr));
    list->Call(nullptr);
    list->Release();
    std::vector<std::string> calls;
    // Keeps the part of the arguments from " int " on. A single entry " int 5" proves two things:
    // the call ran with the value it was given, and neither the end of the recording nor
    // list->Call ran it again.
    for (const Call& call : Calls())
        if (std::string(call.name) == "ReinitializeDeviceState")
            calls.push_back(call.arguments.substr(call.arguments.find(" int ")));
    EXPECT_EQ(calls, (std::vector<std::string>{" int 5"}));
}

// Time the main thread spends blocked on a full ring is not counted in its
// frame time: the ring's writer-wait hook reports a 60 ms block inside the
// timed interval, which then measures almost nothing.
TEST_F(GfxDeviceClientTest, FrameTimeLeavesOutTheMainThreadsWaits)
{
    GfxTestWatchdog watchdog("frame timer");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    device.BeginFrameStatsTimer();
    // Calls the wait hook by hand, true at the start of the block and false at its end, so the
    // test needs no full ring to get a wait of known length.
    GfxMainThreadWaitNotice(*Client().GetCurrentQueue(), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    GfxMainThreadWaitNotice(*Client().GetCurrentQueue(), false);
    const FrameStatsTimerResult result = device.EndFrameStatsTimer();
    // The sleep alone takes 0.06 s, so a total under 0.03 s means that the wait was taken out. The
    // lower limit lets the result fall slightly below zero, as can happen when one measured time
    // is subtracted from another.
    EXPECT_LT(result.total, 0.03f);
    EXPECT_GT(result.total, -0.005f);
    EXPECT_EQ(device.GetFrameStats().timerTotal, result.total);
}

// An upload can't be kept in a display list. It runs at once, and the recording as a whole then
// counts as failed, so the caller gets no list but loses no upload.
TEST_F(GfxDeviceClientTest, ARecordingWithAnUploadFailsButTheUploadIsDone)
{
    GfxTestWatchdog watchdog("a failed recording");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    Client().BeginRecording();
    std::vector<uint8_t> image = Pattern(64, 1);
    GfxTextureUpload upload;
    upload.data = image.data();
    upload.size = image.size();
    device.UploadTexture2D(TextureID(12), &upload);
    // Starts as a value that is not null, so the check below proves that a failed EndRecording
    // sets the pointer to null itself.
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    // The upload appears exactly once, followed by the Finish with which Names syncs. A second
    // entry would mean that the failed recording was run as well.
    EXPECT_EQ(Names(), (std::vector<std::string>{"UploadTexture2D", "Finish"}));
    EXPECT_NE(Calls()[0].arguments.find(ContentRecordingDevice::Digest(image.data(), image.size())), std::string::npos);
}

// Every kind of upload reaches the render thread with the record and the
// image as they were at the call: the caller may reuse both at once.
TEST_F(GfxDeviceClientTest, UploadsCarryTheirRecordAndImageNotTheCallersAddresses)
{
    GfxTestWatchdog watchdog("uploads");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    // Pointers to member functions let one loop body serve the five kinds of upload, which share
    // the same two parameters. The name is what the real device must have recorded.
    const struct { const char* name; void (GfxDevice::*upload)(TextureID, const GfxTextureUpload*); } kinds[] = {
        {"UploadTexture2D", &GfxDevice::UploadTexture2D},         {"UploadTextureCube", &GfxDevice::UploadTextureCube},
        {"UploadTexture3D", &GfxDevice::UploadTexture3D},         {"UploadTexture2DArray", &GfxDevice::UploadTexture2DArray},
        {"UploadTextureCubeArray", &GfxDevice::UploadTextureCubeArray},
    };
    for (const auto& kind : kinds)
    {
        Real().calls.clear();
        std::vector<uint8_t> image = Pattern(96, 7);
        // Taken while the image still holds its content, because the storage is overwritten right
        // after the upload call.
        const std::string digest = ContentRecordingDevice::Digest(image.data(), image.size());
        GfxTextureUpload upload;
        upload.data = image.data();
        upload.size = image.size();
        upload.width = 4;
        upload.height = 4;
        upload.faceSize = 16;
        (device.*kind.upload)(TextureID(30), &upload);
        // The caller's storage is reused before the render thread runs.
        std::fill(image.begin(), image.end(), uint8_t(0));
        upload = GfxTextureUpload();
        device.Finish();
        ASSERT_FALSE(Calls().empty()) << kind.name;
        EXPECT_EQ(Calls()[0].name, std::string(kind.name));
        // The text to find joins the record's size and face size with the digest of the image,
        // "4x4 face 16" and then the digest. One search therefore shows that both the record and
        // the bytes came through unchanged.
        EXPECT_NE(Calls()[0].arguments.find("4x4 face 16 " + digest), std::string::npos) << kind.name << ": " << Calls()[0].arguments;
    }
}

// What a caller hands over by address: every array and record of the calls
// below, freed and overwritten as soon as the call returns.
struct CallerMemory
{
    uint64_t values[3];
    uint32_t ids[3];
    int32_t sizes[3];
    // Null except in the case that calls AllocateBlocks. There the device takes the blocks over
    // and frees them, so nothing here does.
    void* blocks[3];
    GfxVertexStream streams[2];
    GfxDrawRange ranges[2];
    GfxGeometryJobDraw draw;
    GfxDynamicBatchSetup setup;
    GfxDynamicBatchMesh mesh;
    float meshVertices[4][4];
    uint16_t meshIndices[6];
    Matrix4x4f matrix;
    GfxDynamicBatchEnd end;
    GfxTextureRegionCopy region;
    GfxTextureSubRegionCopy subRegion;
    // Room for 4 by 3 pixels of 4 bytes, 48 bytes in all: the size of the region that the sub-data
    // upload passes.
    uint8_t image[4 * 3 * 4];
    uint32_t computeSizes[2];
    uint32_t computeOffsets[2];
    int32_t computeBindPoints[2];
    uint8_t computeBlock[320];
    // Points at the three arrays before it, as draw, mesh and bindings also point at members of
    // the same object. A copied or moved CallerMemory would still point into the old one, so it is
    // built in place and stays there.
    ComputeConstantBufferLayout computeLayout;
    // Six lists of two, the rest of one.
    int32_t words[8][2];
    uint32_t handles[2];
    uint64_t deviceValues[2];
    uint8_t mips[2];
    ComputeResourceBindings bindings;
    PluginTextureUpdateParams textureUpdate;

    // Only for the call that takes them over: the device frees them.
    void AllocateBlocks()
    {
        // Makes one block for each entry of sizes, of 16, 32 and 48 bytes, filled with 0x20, 0x21
        // and 0x22 so that swapped blocks can be told apart.
        for (int i = 0; i < 3; ++i)
        {
            blocks[i] = AllocateWithLabel((size_t)sizes[i], kMemTempAlloc, 16);
            std::memset(blocks[i], 0x20 + i, (size_t)sizes[i]);
        }
    }

    // Fills each record with values that differ from one another, so a list that is cut short,
    // swapped or read from the wrong place gives another text than the direct device's.
    CallerMemory()
    {
        textureUpdate.layout = 1;
        textureUpdate.packed = 12;
        textureUpdate.second = 34;
        // Row i holds 100 * i + 1 and 100 * i + 2, so row 3 is 301, 302. The value alone tells
        // which list an id came from.
        for (int i = 0; i < 8; ++i)
            words[i][0] = 100 * i + 1, words[i][1] = 100 * i + 2;
        handles[0] = 900, handles[1] = 901;
        deviceValues[0] = 0xABCDEF0123ull, deviceValues[1] = 7;
        mips[0] = 3, mips[1] = 4;
        // Two textures, so each of the four lists below gives both entries of its row of words.
        // The sampler, buffer and uav lists have one entry each, and the last row is split between
        // two of them.
        bindings.textureCount = 2;
        bindings.textureIds = words[0];
        bindings.textureDimensions = words[1];
        bindings.textureBindPoints = words[2];
        bindings.textureSamplerBindPoints = words[3];
        bindings.builtinSamplerCount = 1;
        bindings.builtinSamplerValues = &handles[1];
        bindings.builtinSamplerBindPoints = words[4];
        bindings.bufferCount = 1;
        bindings.bufferHandles = &handles[0];
        bindings.bufferBindPoints = words[5];
        bindings.bufferDeviceValues = &deviceValues[0];
        bindings.uavCount = 1;
        bindings.uavBufferHandles = &handles[1];
        bindings.uavTextureIds = words[6];
        bindings.uavTextureDimensions = &words[7][1];
        bindings.uavMipLevels = &mips[1];
        bindings.uavBindPoints = &words[7][0];
        bindings.uavDeviceValues = &deviceValues[1];
        for (int i = 0; i < 3; ++i)
        {
            // The values 0x1111111111, 0x2222222222 and 0x3333333333 need more than 32 bits, so a
            // copy through a narrower type would show.
            values[i] = 0x1111111111ull * (uint64_t)(i + 1);
            ids[i] = 40u + (uint32_t)i;
            sizes[i] = 16 * (i + 1);
            blocks[i] = nullptr;
        }
        streams[0] = {nullptr, 12};
        streams[1] = {nullptr, 20};
        for (int i = 0; i < 2; ++i)
        {
            // Range 0 starts at byte 0 with 3 indices, range 1 at byte 6 with 4. The keyed draw
            // passes the second one, so reading from the start of the array would show.
            ranges[i].firstIndexByte = 6u * (uint32_t)i;
            ranges[i].indexCount = 3u + (uint32_t)i;
            ranges[i].instanceCount = 2;
        }
        draw.stride = 24;
        draw.jobFence = 7;
        // A pointer inside a record that is itself passed by address. Copying the record alone is
        // not enough: the two ranges behind it have to travel too.
        draw.ranges = ranges;
        draw.rangeCount = 2;
        setup.valueA = 3;
        setup.stride = 12;
        setup.vertexCapacity = 64;
        matrix.SetIdentity();
        matrix.Get(1, 3) = 5.0f;
        mesh.matrix = &matrix;
        // Component k of vertex v is 10 * v + k, so vertex 2 is 20, 21, 22, 23.
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k)
                meshVertices[v][k] = (float)(10 * v + k);
        for (int i = 0; i < 6; ++i)
            meshIndices[i] = (uint16_t)(5 - i);
        // The position of each 16-byte source vertex, moved by the matrix.
        mesh.transform = [](uint8_t* out, const Matrix4x4f& m, uint32_t count, const uint8_t* source, uint32_t stride, const uint8_t*, uint32_t,
                            uint32_t, uint32_t, uint32_t) {
            // Reads three floats from each source vertex and writes them packed, 12 bytes per
            // vertex, while the source advances by its stride of 16. With the matrix above, which
            // adds 5 to the second component, vertex 2 goes from 20, 21, 22 to 20, 26, 22.
            for (uint32_t v = 0; v < count; ++v)
                for (int k = 0; k < 3; ++k)
                {
                    // Goes through memcpy because both sides are plain bytes with no promise of
                    // alignment for a float.
                    float x;
                    std::memcpy(&x, source + v * stride + 4 * k, 4);
                    x += m.Get(k, 3);
                    std::memcpy(out + 12 * v + 4 * k, &x, 4);
                }
        };
        mesh.vertices = reinterpret_cast<const uint8_t*>(meshVertices);
        mesh.sourceStride = 16;
        mesh.vertexCount = 4;
        mesh.indices = meshIndices;
        mesh.indexCount = 6;
        end.transformType = 2;
        region.source = TextureID(5);
        region.destination = TextureID(6);
        region.destinationMip = 2;
        // Copies region as it is now, so it has to come after the lines that fill region in.
        subRegion.element = region;
        subRegion.width = 8;
        subRegion.destinationY = 3;
        for (size_t i = 0; i < sizeof(image); ++i)
            image[i] = (uint8_t)(i * 7 + 1);
        // The two buffers lie one behind the other in computeBlock: 64 bytes at offset 0 and 256
        // at offset 64, which together make its 320 bytes.
        computeSizes[0] = 64;
        computeSizes[1] = 256;
        computeOffsets[0] = 0;
        computeOffsets[1] = 64;
        computeBindPoints[0] = 3;
        computeBindPoints[1] = 5;
        for (size_t i = 0; i < sizeof(computeBlock); ++i)
            computeBlock[i] = (uint8_t)(i * 13 + 5);
        computeLayout.offsets = computeOffsets;
        computeLayout.sizes = computeSizes;
        computeLayout.bindPoints = computeBindPoints;
    }
};

// Each call reaches the render thread with what the caller's memory held at
// the call, though that memory is gone by then: the same calls and content
// as the direct device received.
TEST_F(GfxDeviceClientTest, ArraysAndRecordsAreCopiedNotTheCallersAddresses)
{
    // Gives the size of an image as width * height * 4. For the 4 by 3 sub-data upload that is 48
    // bytes, exactly the length of the image in CallerMemory.
    GetGfxDeviceModuleSlots().computeTextureSize = [](int32_t width, int32_t height, int32_t) { return (uint32_t)(width * height * 4); };
    // Each case is a function of a device and a caller's memory, so the same calls can be made
    // once directly and once through the client.
    const struct
    {
        const char* name;
        std::function<void(GfxDevice&, CallerMemory&)> call;
    } cases[] = {
        {"SetValueArray", [](GfxDevice& d, CallerMemory& m) { d.SetValueArray(9, 3, m.values); }},
        {"ResizeConstantBuffers", [](GfxDevice& d, CallerMemory& m) { d.ResizeConstantBuffers(m.ids, m.sizes, 3, 1); }},
        {"EndConstantBufferWrites", [](GfxDevice& d, CallerMemory& m) {
             // Allocated inside the case, since the device frees the blocks it receives. Each of
             // the two runs needs fresh ones.
             m.AllocateBlocks();
             d.EndConstantBufferWrites(nullptr, m.blocks, m.ids, m.sizes, 3);
         }},
        {"DrawBuffersWithKeyedProgram", [](GfxDevice& d, CallerMemory& m) { d.DrawBuffersWithKeyedProgram(nullptr, m.streams, 2, &m.ranges[1], 0, 77, 1); }},
        {"DrawBuffersWithGeometryJob", [](GfxDevice& d, CallerMemory& m) { d.DrawBuffersWithGeometryJob(&m.draw); }},
        {"dynamic batching", [](GfxDevice& d, CallerMemory& m) {
             d.BeginDynamicBatching(&m.setup);
             d.DynamicBatchMesh(&m.mesh);
             d.EndDynamicBatching(&m.end);
         }},
        {"CopyTextureRegion", [](GfxDevice& d, CallerMemory& m) { d.CopyTextureRegion(&m.region); }},
        {"CopyTextureSubRegion", [](GfxDevice& d, CallerMemory& m) { d.CopyTextureSubRegion(&m.subRegion); }},
        {"UploadTextureSubData2D", [](GfxDevice& d, CallerMemory& m) { d.UploadTextureSubData2D(TextureID(8), m.image, 1, RectInt(2, 1, 4, 3), 4); }},
        {"compute constant buffers", [](GfxDevice& d, CallerMemory& m) {
             // Updated and destroyed before the render thread made them.
             ComputeConstantBuffer* made[2] = {};
             // The client fills the slots in made at once, and the next two calls already use
             // them, long before the render thread has created anything.
             d.CreateComputeConstantBuffers(2, m.computeSizes, made);
             d.UpdateComputeConstantBuffers(2, made, 3, m.computeBlock, &m.computeLayout);
             d.DestroyComputeConstantBuffers(2, made);
         }},
        {"UpdateComputeResources", [](GfxDevice& d, CallerMemory& m) { d.UpdateComputeResources(&m.bindings); }},
        {"IssuePluginCustomTextureUpdate", [](GfxDevice& d, CallerMemory& m) {
             d.IssuePluginCustomTextureUpdate([](int32_t, void*) {}, TextureID(3), &m.textureUpdate);
         }},
        {"shaders with their prepared values", [](GfxDevice& d, CallerMemory&) {
             // Static because the commands run after this function has returned and still refer to
             // the programs by address.
             static GpuProgram vertex, fragment;
             // Index 1 is the vertex program and index 2 the fragment program; the other four
             // entries are null. The layouts use the same places.
             GpuProgram* programs[6] = {nullptr, &vertex, &fragment};
             const void* layouts[6] = {nullptr, &vertex, &fragment};
             // The values die with the caller's frame.
             auto values = std::make_unique<ShaderParamData>();
             // Stage 1 gets 24 bytes, 1 to 24, and stage 2 gets 48 bytes, the odd numbers 1 to 95.
             // The two differ in length and content, so swapped stages would be noticed.
             for (int stage = 1; stage <= 2; ++stage)
                 for (int i = 0; i < 24 * stage; ++i)
                     values->values[stage].push_back((uint8_t)(i * stage + 1));
             ASSERT_TRUE(d.IsThreadable()) << "callers prepare values for the client as for its real device";
             // The cast is valid only for a device that is threadable, which is why the assertion
             // comes first.
             static_cast<GfxThreadableDevice&>(d).SetShadersOnRenderThread(programs, layouts, values.get());
         }},
        // A sheet of the caller's stack, as sprites set their colour.
        {"SetExtraShaderProperties", [](GfxDevice& d, CallerMemory&) {
             ShaderPropertySheet sheet(kMemTempAlloc);
             sheet.SetVector(41, Vector4f(1.0f, 0.5f, 0.25f, 1.0f), 0);
             sheet.SetFloat(42, 0, 3.0f);
             d.SetExtraShaderProperties(&sheet);
         }},
        {"render pass", [](GfxDevice& d, CallerMemory&) {
             auto setup = std::make_unique<RenderPassSetup>();
             RenderSurfaceBase* surfaces[2] = {};
             // Attachment 0 is a colour surface and attachment 1 a depth surface. Their second
             // clear values are 0.5 and 1.5, so the two can be told apart in the recorded pass.
             for (int32_t i = 0; i < 2; ++i)
             {
                 RenderSurfaceBase* surface = surfaces[i] = d.AllocRenderSurface(i == 0);
                 surface->width = 16;
                 surface->height = 8;
                 if (i == 0)
                     d.CreateColorRenderSurfacePlatform(surface, 8);
                 else
                     d.CreateDepthRenderSurfacePlatform(surface, 0);
                 RenderPassAttachment attachment;
                 attachment.surface = surface;
                 attachment.loadAction = kRenderBufferLoadClear;
                 attachment.clearValue[1] = 0.5f + (float)i;
                 setup->attachments.push_back(attachment);
             }
             setup->depthAttachment = 1;
             // The first sub-pass writes attachment 0. The second reads it as an input, writes it
             // again and also reads depth. Both lists hold indices into attachments, which
             // therefore must be filled first.
             setup->subPasses.resize(2);
             setup->subPasses[0].colors.push_back(0);
             setup->subPasses[1].inputs.push_back(0);
             setup->subPasses[1].colors.push_back(0);
             setup->subPasses[1].readsDepth = true;
             // Through the checked entries, as every caller drives a pass.
             RenderPassBegin(d, *setup);
             // Gone before the render thread begins the pass.
             setup.reset();
             // Two sub-passes need one step between them, and the pass is ended after the second.
             ValidateNextSubPass(d);
             ValidateEndRenderPass(d);
             for (RenderSurfaceBase* surface : surfaces)
                 d.DeallocRenderSurface(surface);
         }},
    };
    for (const auto& c : cases)
    {
        // Threaded, the commands run only after the caller's memory changed.
        auto run = [&](bool threaded) {
            // The unstarted client keeps its commands in the ring until RunWorker, so the memory
            // below is certain to be overwritten before a command is run. The direct device needs
            // no such care, as it runs each call at once.
            GfxDevice& device = threaded ? MakeUnstarted() : Make(kGfxThreadingModeDirect);
            Real().calls.clear();
            auto memory = std::make_unique<CallerMemory>();
            c.call(device, *memory);
            // Overwritten before the render thread runs; freed only after,
            // so the overwrite is not dropped as a dead store.
            std::memset(static_cast<void*>(memory.get()), 0xCD, sizeof(CallerMemory));
            if (threaded)
                RunWorker();
            memory.reset();
            std::vector<std::string> texts;
            for (const Call& call : Calls())
                if (std::string(call.name) != "Finish")
                    texts.push_back(std::string(call.name) + "(" + call.arguments + ")");
            // The contents of begun passes are recorded apart from the calls. They are added at
            // the end so that the comparison covers attachments and sub-passes too.
            texts.insert(texts.end(), Real().beginPasses.begin(), Real().beginPasses.end());
            Destroy();
            return texts;
        };
        const std::vector<std::string> direct = run(false);
        ASSERT_FALSE(direct.empty()) << c.name;
        // The direct run comes first and serves as the reference. It must not be empty, or two
        // runs that recorded nothing would count as equal.
        EXPECT_EQ(run(true), direct) << c.name;
    }
}

// A copied array larger than the whole ring cannot sit in it at once: it
// travels in chunks and arrives whole.
TEST_F(GfxDeviceClientTest, ACopyLargerThanTheRingArrivesWhole)
{
    GfxTestWatchdog watchdog("a copy larger than the ring", 10);
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    // The ring's size in 8-byte elements and 1000 more, so the copy is 8000 bytes longer than the
    // whole ring.
    std::vector<uint64_t> values(kGfxClientRingSize / 8 + 1000);
    // The factor is odd, so no two elements are equal. A chunk that is lost, repeated or out of
    // order changes the digest.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i * 0x9E3779B97F4A7C15ull;
    const std::string digest = ContentRecordingDevice::Digest(values.data(), values.size() * 8);
    device.SetValueArray(9, (int32_t)values.size(), values.data());
    // Overwritten as soon as the call returns. By then the last chunk must have been copied out of
    // the caller's array.
    values.assign(values.size(), 0);
    const std::vector<Call> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(std::string(calls[0].name), "SetValueArray");
    EXPECT_NE(calls[0].arguments.find(digest), std::string::npos);
}

// A batched mesh whose vertices outgrow a small ring: the chunks that bring
// them free the ring bytes the mesh's matrix was read from, and the writer
// refills them, so the matrix must be gathered as well.
TEST_F(GfxDeviceClientTest, ABatchedMeshLargerThanTheRingArrivesWhole)
{
    GfxTestWatchdog watchdog("a batched mesh larger than the ring", 10);
    // A ring of 16384 bytes, so that a mesh of moderate size is already too large for it. The
    // worker has to be started before the mesh is recorded: the writer can go on only when a
    // reader frees space.
    GfxDeviceClient& client = MakeUnstarted(1u << 14);
    StartGfxWorkerThread(client.GetWorker());
    watchdog.Watch(&client.GetWorker());
    GfxDynamicBatchSetup setup;
    setup.stride = 16;
    // One and a half rings: 24576 bytes, which at 16 bytes each are 1536 vertices.
    std::vector<uint8_t> vertices((1u << 14) * 3 / 2);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = (uint8_t)(i * 7 + 1);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = 2.5f;
    const uint16_t indices[3] = {0, 1, 2};
    GfxDynamicBatchMesh mesh;
    // Copies the vertices unchanged, so the output can be compared with the source by its digest.
    mesh.transform = [](uint8_t* out, const Matrix4x4f&, uint32_t count, const uint8_t* source, uint32_t stride, const uint8_t*, uint32_t,
                        uint32_t, uint32_t, uint32_t) { std::memcpy(out, source, (size_t)count * stride); };
    mesh.matrix = &matrix;
    mesh.vertices = vertices.data();
    mesh.sourceStride = 16;
    mesh.vertexCount = (uint32_t)vertices.size() / 16;
    mesh.indices = indices;
    mesh.indexCount = 3;
    // Worked out before the calls from the caller's own data. The matrix stands first because it
    // is the part that the vertex chunks could overwrite in the ring.
    const std::string expected = "matrix " + ContentRecordingDevice::Digest(&matrix, sizeof(matrix)) + " vertices " +
                                 ContentRecordingDevice::Digest(vertices.data(), vertices.size()) + " indices " +
                                 ContentRecordingDevice::Digest(indices, sizeof(indices));
    client.BeginDynamicBatching(&setup);
    client.DynamicBatchMesh(&mesh);
    // Stays as it is if the device never saw the mesh, so the failure message tells a missing call
    // from wrong content.
    std::string arguments = "(not called)";
    for (const Call& call : Calls())
        if (std::string(call.name) == "DynamicBatchMesh")
            arguments = call.arguments;
    EXPECT_NE(arguments.find(expected), std::string::npos) << arguments;
}

// A command whose later copy outgrows a small ring: the chunks that bring it
// free the ring bytes its earlier copies were read from, and the writer
// refills them, so those copies must be gathered first. The calls and their
// content are those the direct device received.
TEST_F(GfxDeviceClientTest, TheEarlierCopiesOfACommandWithAStreamedCopyArriveWhole)
{
    constexpr uint32_t kRing = 1u << 14;
    // 8-byte elements over one and a half rings.
    constexpr int32_t kLarge = (int32_t)(kRing * 3 / 2 / 8);
    // Holds what the four cases pass. Each case puts a small or earlier part in front of a list
    // that outgrows the ring; kLarge is 16384 * 3 / 2 / 8 = 3072 elements.
    struct Memory
    {
        // 6144 ids of 4 bytes are again 24576 bytes, one and a half rings, the same as 3072
        // elements of 8 bytes.
        std::vector<uint32_t> ids = std::vector<uint32_t>(2 * kLarge);
        std::vector<int32_t> sizes = std::vector<int32_t>(2 * kLarge);
        std::vector<void*> blocks = std::vector<void*>(kLarge);
        std::vector<GfxVertexStream> streams = std::vector<GfxVertexStream>(kLarge / 2);
        std::vector<uint64_t> values = std::vector<uint64_t>(kLarge);
        int32_t small[4] = {3, 1, 4, 1};
        JobFence fence;
        GfxDrawRange range;
        ComputeResourceBindings bindings;
        Memory()
        {
            // The factor is odd, so the ids all differ even after the cut to 32 bits. The sizes
            // stay at 4, which is also the size of the blocks that the second case allocates.
            for (size_t i = 0; i < ids.size(); ++i)
            {
                ids[i] = (uint32_t)(i * 2654435761u);
                sizes[i] = 4;
            }
            // Strides run from 0 to 60 and start again. A period of 61 does not line up with
            // chunks whose length is a power of two, so a chunk in the wrong place changes the
            // strides.
            for (size_t i = 0; i < streams.size(); ++i)
                streams[i].stride = (uint32_t)(i % 61);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = i * 0x9E3779B97F4A7C15ull;
            range.indexCount = 9;
            range.firstIndexByte = 12;
            bindings.textureCount = 4;
            // The four texture lists share one short array. They are copied before the large
            // buffer lists and must still be whole when those have passed through the ring.
            bindings.textureIds = bindings.textureDimensions = bindings.textureBindPoints = bindings.textureSamplerBindPoints = small;
            bindings.bufferCount = kLarge;
            bindings.bufferHandles = ids.data();
            bindings.bufferBindPoints = sizes.data();
            bindings.bufferDeviceValues = values.data();
        }
    };
    const struct
    {
        const char* name;
        std::function<void(GfxDevice&, Memory&)> call;
    } cases[] = {
        {"ResizeConstantBuffers", [](GfxDevice& d, Memory& m) { d.ResizeConstantBuffers(m.ids.data(), m.sizes.data(), 2 * kLarge, 1); }},
        {"EndConstantBufferWrites, the fence before the lists", [](GfxDevice& d, Memory& m) {
             // Filled in on each run, because the device takes over the blocks and frees them.
             for (void*& block : m.blocks)
             {
                 block = AllocateWithLabel(4, kMemTempAlloc, 16);
                 std::memset(block, 0x5A, 4);
             }
             d.EndConstantBufferWrites(&m.fence, m.blocks.data(), m.ids.data(), m.sizes.data(), kLarge);
         }},
        {"DrawBuffersWithKeyedProgram", [](GfxDevice& d, Memory& m) {
             d.DrawBuffersWithKeyedProgram(nullptr, m.streams.data(), (int32_t)m.streams.size(), &m.range, 0, 77, 1);
         }},
        {"UpdateComputeResources, the texture lists before the buffer lists", [](GfxDevice& d, Memory& m) { d.UpdateComputeResources(&m.bindings); }},
    };
    for (const auto& c : cases)
    {
        auto run = [&](bool threaded) {
            GfxTestWatchdog watchdog(c.name, 10);
            GfxDevice* device = nullptr;
            if (threaded)
            {
                GfxDeviceClient& client = MakeUnstarted(kRing);
                // Started before the case runs, unlike in the test with RunWorker above: the large
                // copy can't be written to the end unless the worker reads at the same time.
                StartGfxWorkerThread(client.GetWorker());
                watchdog.Watch(&client.GetWorker());
                device = &client;
                // What the thread's start records comes first.
                client.Finish();
            }
            else
                device = &Make(kGfxThreadingModeDirect);
            // The client has already finished its start-up commands here, so neither run has calls
            // from creation in its record.
            Real().calls.clear();
            auto memory = std::make_unique<Memory>();
            c.call(*device, *memory);
            std::vector<std::string> texts;
            for (const Call& call : Calls())
                if (std::string(call.name) != "Finish")
                    texts.push_back(std::string(call.name) + "(" + call.arguments + ")");
            Destroy();
            return texts;
        };
        const std::vector<std::string> direct = run(false);
        ASSERT_FALSE(direct.empty()) << c.name;
        EXPECT_EQ(run(true), direct) << c.name;
    }
}

// Geometry jobs recorded on the main thread are scheduled by the render
// thread, from the records as they were at the call.
TEST_F(GfxDeviceClientTest, GeometryJobsAreScheduledOnTheRenderThread)
{
    GfxTestWatchdog watchdog("geometry jobs");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    // Counters that jobs add to, atomic because jobs may run on other threads. The object is
    // declared outside the inner block, so it is still there when the jobs run after the records
    // are gone.
    struct Ran
    {
        std::atomic<int> jobs{0};
        std::atomic<uint32_t> sizes{0};
    } ran;
    {
        std::vector<GfxGeometryJobData> jobs(2);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i].jobId = GetGeometryJobTable().AllocateJobId(true);
            // The two jobs carry 10 and 11, so the sum of 21 below shows that each record was read
            // as it was at the call, and once.
            jobs[i].sizeA = 10 + (uint32_t)i;
            jobs[i].userData = &ran;
        }
        device.ScheduleGeometryJobs(
            [](GfxGeometryJobData* job, uint32_t) {
                // userData is the one thing that is still an address here. The record is copied,
                // but the object it points to stays the caller's and has to outlive the job.
                Ran& r = *static_cast<Ran*>(job->userData);
                r.jobs.fetch_add(1);
                r.sizes.fetch_add(job->sizeA);
            },
            jobs.data(), 2);
        // The caller's records are gone before the render thread runs them.
        std::memset(static_cast<void*>(jobs.data()), 0xCD, jobs.size() * sizeof(GfxGeometryJobData));
    }
    // Sends the wait for the jobs to the render thread. The Finish after it blocks this thread
    // until that wait is over, so the counters have their final values.
    device.CompleteAllGeometryJobs();
    device.Finish();
    EXPECT_EQ(ran.jobs.load(), 2);
    EXPECT_EQ(ran.sizes.load(), 21u);
}

// The frame's end follows the jobs to the render thread: the real device
// waits for them there and keeps none of their fences.
TEST_F(GfxDeviceClientTest, TheGeometryJobFrameEndsWhereTheJobsWereScheduled)
{
    GfxTestWatchdog watchdog("geometry job frame");
    // Jobs keep a fence only when they run on job threads.
    struct Jobs
    {
        // Looked up before the constructor body runs. The helper takes down a job system only if
        // it made it, and leaves one that was there before untouched.
        bool owned = GetJobQueue() == nullptr;
        Jobs()
        {
            if (owned)
                CreateJobSystem();
        }
        ~Jobs()
        {
            if (owned)
                DestroyJobSystem();
        }
    } jobThreads;
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    // Static so that the job function, a lambda without captures, can reach it. It is set to false
    // on each run because a static keeps its last value.
    static std::atomic<bool> done;
    done = false;
    GfxGeometryJobOutput output;
    GfxGeometryJobData job;
    job.jobId = GetGeometryJobTable().AllocateJobId(false);
    job.output = &output;
    device.ScheduleGeometryJobs(
        [](GfxGeometryJobData*, uint32_t) {
            // Keeps the job busy for 30 ms so that it is probably still running when the frame
            // ends. A frame end that did not wait would then leave done false.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            done = true;
        },
        &job, 1);
    device.Finish();
    // The Finish before this has let the render thread schedule the job, so the real device must
    // now hold exactly one fence.
    ASSERT_EQ(Real().GetPendingGeometryJobFenceCount(), 1u);
    device.EndGeometryJobFrame();
    device.Finish();
    // True only if ending the frame waited for the job. With the fence count back at 0, the next
    // frame starts with nothing pending.
    EXPECT_TRUE(done.load());
    EXPECT_EQ(Real().GetPendingGeometryJobFenceCount(), 0u);
}

// The client compares a new value with what it has stored and sends nothing when they match. Each
// case makes one such call, and the stream position before and after must be the same.
TEST_F(GfxDeviceClientTest, CallsThatRepeatTheStoredValueWriteNothing)
{
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    ShaderPropertySheet empty;
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    // The values are read from the device at the time of the call, so the cases do not depend on
    // what the defaults are. Two fence numbers, -1 and 0x7FFFFFFF, are skipped without ever having
    // been synced.
    const Case cases[] = {
        {"an empty property sheet", [&] { device.SetShaderPropertySheet(&empty); }},
        {"empty extra properties", [&] { device.SetExtraShaderProperties(&empty); }},
        {"the stored stereo eyes", [&] { device.SetStereoActiveEyes(device.GetStereoActiveEyes()); }},
        {"the stored invert flag", [&] { device.SetInvertProjectionMatrix(device.GetInvertProjectionFlag()); }},
        {"the stored single-pass mode", [&] { device.SetSinglePassStereo(device.GetRenderState().singlePassStereo); }},
        {"a geometry fence of -1", [&] { int32_t fence = -1; device.SyncGeometryJob(&fence); }},
        {"a geometry fence of 0x7FFFFFFF", [&] { int32_t fence = 0x7FFFFFFF; device.SyncGeometryJob(&fence); }},
        {"a null buffer's native pointer", [&] { EXPECT_EQ(device.GetNativeBufferPointer(nullptr), nullptr); }},
        {"destroying an empty compute slot", [&] { ComputeProgram* program = nullptr; device.DestroyComputeProgram(program); }},
    };
    for (const Case& c : cases)
    {
        const uint32_t before = Written();
        c.call();
        EXPECT_EQ(Written(), before) << c.what;
    }
    // An ordinary fence number, for contrast: the first sync is sent, and the second with the same
    // number is dropped because the client remembers it.
    int32_t fence = 5;
    device.SyncGeometryJob(&fence);
    const uint32_t synced = Written();
    EXPECT_GT(synced, 0u);
    device.SyncGeometryJob(&fence);
    EXPECT_EQ(Written(), synced) << "a fence already synced is skipped";
    EXPECT_TRUE(IsRealGfxDeviceOwnerThread() == false) << "the null buffer took no ownership";

    Destroy();
    GfxDevice& forwarding = Make(kGfxThreadingModeNonThreaded);
    // A non-threaded client has no ring to measure, so here the record of the real device shows
    // that nothing was passed on.
    Real().calls.clear();
    forwarding.SetShaderPropertySheet(&empty);
    EXPECT_TRUE(Real().calls.empty()) << "an empty sheet is not forwarded either";
}

// A state object is found again by the content of its description. Creating one is a command to
// the real device, so a description met before must neither write to the stream nor reach the
// device.
TEST_F(GfxDeviceClientTest, StateObjectsAreCachedByDescription)
{
    GfxTestWatchdog watchdog("state objects");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    Real().calls.clear();
    GfxBlendState blend;
    blend.alphaToMask = 1;
    const DeviceBlendState* first = device.CreateBlendState(&blend);
    const uint32_t afterFirst = Written();
    // A copy at another address with the same content, so a cache that went by address would make
    // a second object here.
    GfxBlendState same = blend;
    EXPECT_EQ(device.CreateBlendState(&same), first);
    EXPECT_EQ(Written(), afterFirst);
    GfxRasterState raster;
    GfxRasterState otherRaster;
    otherRaster.depthBias = 1;
    EXPECT_NE(device.CreateRasterState(&raster), device.CreateRasterState(&otherRaster));
    // Three creations for four requests: one blend state and two raster states that differ in
    // depthBias. Finish comes from Names.
    EXPECT_EQ(Names(), (std::vector<std::string>{"CreateBlendState", "CreateRasterState", "CreateRasterState", "Finish"}));
}

// The getters answer from what the main thread last set, without asking the render thread. The
// targets must therefore be stored even when their sizes do not fit together and a message is
// logged.
TEST_F(GfxDeviceClientTest, ScissorAndRenderTargetsAreAnsweredFromTheMirror)
{
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    EXPECT_FALSE(device.IsScissorEnabled()) << "no scissor call yet";
    device.SetScissorRect(RectInt(1, 2, 3, 4));
    EXPECT_TRUE(device.IsScissorEnabled());
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());

    RenderSurfaceBase* colors[2] = {device.AllocRenderSurface(true), device.AllocRenderSurface(true)};
    RenderSurfaceBase* depth = device.AllocRenderSurface(false);
    // Colour is 64 by 32 and depth 16 by 32, so only the widths differ, and that is enough for the
    // message.
    colors[0]->width = colors[1]->width = 64;
    colors[0]->height = colors[1]->height = 32;
    depth->width = 16;
    depth->height = 32;
    RenderTargetSetup setup;
    setup.color[0] = colors[0];
    setup.color[1] = colors[1];
    setup.colorCount = 2;
    setup.depth = depth;
    {
        GfxLogCapture log;
        device.SetRenderTargets(&setup);
        EXPECT_EQ(log.messages, (std::vector<std::string>{"Dimensions of color surface does not match dimensions of depth surface"}));
    }
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 2) << "set anyway";
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), colors[1]);
    // Two targets are bound, so index 5 lies past the end and gives null instead of reading beyond
    // the list.
    EXPECT_EQ(device.GetActiveRenderColorSurface(5), nullptr);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 64);
    {
        GfxLogCapture log;
        RenderTargetSetup back;
        // The same 16 by 32 depth surface as before, now with the back buffer as colour. No
        // message may follow, because a back buffer is left out of the size check.
        back.color[0] = device.GetBackBufferColorSurface();
        back.colorCount = 1;
        back.depth = depth;
        device.SetRenderTargets(&back);
        EXPECT_TRUE(log.messages.empty()) << "the back buffer's size is never compared";
        EXPECT_TRUE(device.IsActiveRenderTargetBackBuffer());
    }
    for (RenderSurfaceBase* surface : {colors[0], colors[1], depth})
        device.DeallocRenderSurface(surface);
}

// The client hands out a record of its own and learns the real surface only when the render thread
// has run the creation. The worker is held back so that the time before and after can be looked at
// separately.
TEST_F(GfxDeviceClientTest, AProxyHasItsRealSurfaceOnceTheRenderThreadMadeIt)
{
    GfxDeviceClient& client = MakeUnstarted();
    RenderSurfaceBase* proxy = client.AllocRenderSurface(true);
    EXPECT_EQ(RealSurfaceOf(proxy), nullptr);
    // True means that the request was sent, not that it worked. No width or height was set, and
    // the refusal shows only after RunWorker, as a flag on both the real surface and the proxy.
    EXPECT_TRUE(client.CreateColorRenderSurfacePlatform(proxy, 8)) << "answers before the render thread tried";
    RunWorker();
    ASSERT_NE(RealSurfaceOf(proxy), nullptr);
    EXPECT_NE(RealSurfaceOf(proxy)->flags & kSurfaceCreateFailed, 0u) << "the device's refusal shows in the flags";
    EXPECT_NE(proxy->flags & kSurfaceCreateFailed, 0u);
    // Also a command, so the worker must run once more before the real surface is given up.
    client.DeallocRenderSurface(proxy);
    RunWorker();
}

// A surface's linked (resolve) surface is a client record too: the real
// device sees the real one, on creation, as a target and in a pass.
TEST_F(GfxDeviceClientTest, ALinkedSurfaceReachesTheRealDeviceAsItsRealSurface)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreaded})
    {
        GfxTestWatchdog watchdog("linked surfaces");
        GfxDevice& device = Make(mode);
        watchdog.Watch(&Client().GetWorker());
        RenderSurfaceBase* surfaces[3];
        for (RenderSurfaceBase*& surface : surfaces)
        {
            surface = device.AllocRenderSurface(true);
            surface->width = 8;
            surface->height = 8;
        }
        // The first surface is created before the one it links to. After the Finish its real
        // record must nevertheless point to the real surface of the second.
        surfaces[0]->resolveSurface = surfaces[1];
        for (RenderSurfaceBase* surface : surfaces)
            device.CreateColorRenderSurfacePlatform(surface, 8);
        device.Finish();
        EXPECT_EQ(RealSurfaceOf(surfaces[0])->resolveSurface, RealSurfaceOf(surfaces[1])) << "created, " << mode;
        // Linked to another surface before each step, so a link left over from the previous step
        // would be found out. Here it moves from the second surface to the third, and before the
        // pass it goes back.
        surfaces[0]->resolveSurface = surfaces[2];
        RenderTargetSetup setup;
        setup.color[0] = surfaces[0];
        setup.colorCount = 1;
        ValidateSetRenderTargets(device, setup);
        device.Finish();
        EXPECT_EQ(RealSurfaceOf(surfaces[0])->resolveSurface, RealSurfaceOf(surfaces[2])) << "set as target, " << mode;
        surfaces[0]->resolveSurface = surfaces[1];
        RenderPassSetup pass;
        pass.attachments.resize(1);
        pass.attachments[0].surface = surfaces[0];
        pass.subPasses.resize(1);
        pass.subPasses[0].colors.push_back(0);
        RenderPassBegin(device, pass);
        ValidateEndRenderPass(device);
        device.Finish();
        EXPECT_EQ(RealSurfaceOf(surfaces[0])->resolveSurface, RealSurfaceOf(surfaces[1])) << "in a pass, " << mode;
        for (RenderSurfaceBase* surface : surfaces)
            device.DeallocRenderSurface(surface);
        Destroy();
    }
}

// A plug-in extension event's 32 bytes of parameters travel copied, and the
// surface they name reaches the plug-in as the real device's own.
TEST_F(GfxDeviceClientTest, AnExtensionEventCarriesItsParametersWithTheRealSurface)
{
    // Static because the plug-in function is a plain function pointer, made from a lambda that
    // can't capture locals.
    static PluginExtensionEventParams received;
    static int32_t receivedEvent;
    const GfxPluginEventAndDataFunc plugin = [](int32_t eventId, void* data) {
        receivedEvent = eventId;
        // Copies the parameters out during the call, since the test looks at them after the
        // plug-in has returned.
        std::memcpy(&received, data, sizeof(received));
    };
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreaded})
    {
        GfxTestWatchdog watchdog("an extension event");
        GfxDevice& device = Make(mode);
        watchdog.Watch(&Client().GetWorker());
        RenderSurfaceBase* surface = device.AllocRenderSurface(true);
        surface->width = 8;
        surface->height = 8;
        device.CreateColorRenderSurfacePlatform(surface, 8);
        // Reset in each mode, so that what the previous mode received can't pass for this one's
        // result.
        received = {};
        receivedEvent = -1;
        {
            // Freed at the end of this block, before the Finish. The render thread can therefore
            // see the right values only if they were copied during the call.
            auto params = std::make_unique<PluginExtensionEventParams>(PluginExtensionEventParams{11, surface, {22, 33}});
            device.InvokePluginExtensionEvent(plugin, params.get());
        }
        device.Finish();
        EXPECT_EQ(receivedEvent, 6) << mode;
        ASSERT_NE(RealSurfaceOf(surface), nullptr) << mode;
        // The caller passed its proxy, but the plug-in must get the real surface, which it can
        // use. The other values come through unchanged.
        EXPECT_EQ(received.surface, RealSurfaceOf(surface)) << mode;
        EXPECT_EQ(received.first, 11u) << mode;
        EXPECT_EQ(received.rest[0], 22u) << mode;
        EXPECT_EQ(received.rest[1], 33u) << mode;
        device.DeallocRenderSurface(surface);
        Destroy();
    }
}

// The client tracks for each surface whether it has content. The state is read from the client's
// own records and never from the render thread, so the test needs no sync.
TEST_F(GfxDeviceClientTest, ContentStatesFollowClearsDrawsAndTargetChanges)
{
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    // Surfaces that a client allocates are ClientRenderSurface records, which makes the cast valid
    // here.
    auto state = [](RenderSurfaceBase* surface) { return static_cast<ClientRenderSurface*>(surface)->contentState; };
    RenderSurfaceBase* cleared = device.AllocRenderSurface(true);
    RenderSurfaceBase* untouched = device.AllocRenderSurface(true);
    RenderSurfaceBase* next = device.AllocRenderSurface(true);
    RenderTargetSetup setup;
    setup.color[0] = cleared;
    setup.color[1] = untouched;
    setup.colorCount = 2;
    device.SetRenderTargets(&setup);
    device.Clear(1, ColorRGBAf(), 1.0f, 0);
    // The clear above marked both bound targets. This one is set back to 0 by hand, so that the
    // change of targets meets one surface with content and one without: the first becomes 3, the
    // second stays 0.
    static_cast<ClientRenderSurface*>(untouched)->contentState = 0;
    RenderTargetSetup other;
    other.color[0] = next;
    other.colorCount = 1;
    device.SetRenderTargets(&other);
    EXPECT_EQ(state(cleared), 3u) << "left with content";
    EXPECT_EQ(state(untouched), 0u);

    Client().SetSurfaceTracking(false);
    device.Clear(1, ColorRGBAf(), 1.0f, 0);
    device.BeforeDrawCall();
    EXPECT_EQ(state(next), 0u) << "tracking off: clears and draws change nothing";
    // Given a value other than 0 first; otherwise the check below would pass even if the reset did
    // nothing.
    static_cast<ClientRenderSurface*>(next)->contentState = 2;
    device.ResetActiveSurfaceFlags();
    EXPECT_EQ(state(next), 0u) << "the reset works all the same";
    for (RenderSurfaceBase* surface : {cleared, untouched, next})
        device.DeallocRenderSurface(surface);
}

// Covers the two empty cases. A write that ends with 0 bytes sends nothing at all, while an update
// with no ranges still sends its fixed record, but no data.
TEST_F(GfxDeviceClientTest, BufferWritesCopyOnceAndEmptyOnesWriteNothing)
{
    GfxTestWatchdog watchdog("buffer writes");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    GfxBufferDesc desc;
    desc.size = 48;
    GfxBuffer* buffer = device.CreateBuffer(&desc);
    Real().calls.clear();
    // A size of 0 asks for the whole buffer, so all 48 bytes may be written.
    void* whole = device.BeginBufferWrite(buffer, 0, 0);
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0xAB, 48) ;
    const uint32_t before = Written();
    device.EndBufferWrite(buffer, 0);
    EXPECT_EQ(Written(), before) << "nothing written, nothing sent";
    device.UpdateBufferRanges(buffer, nullptr, 0, 0, 0);
    EXPECT_LE(Written() - before, 4u + 4u + 32u) << "the id and the fixed record only, without a data block";
    // Being first also proves that the empty write before it never reached the device.
    EXPECT_EQ(Names().front(), std::string("UpdateBufferRanges"));
    device.DeleteBuffer(buffer);
}

// A scratch buffer is made at once on the real device and known by its size,
// so a write into all of it reaches the render thread whole.
TEST_F(GfxDeviceClientTest, AScratchBufferIsWrittenWholeOnTheRenderThread)
{
    GfxTestWatchdog watchdog("scratch buffer");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    GfxLogCapture log;
    // Called for its sync alone: the render thread finishes what creation sent, so that clearing
    // the record afterwards really leaves it empty.
    Calls();
    Real().calls.clear();
    GfxScratchBufferHandle* scratch = nullptr;
    GfxBuffer* buffer = device.CreateScratchBuffer(&scratch, 48, kGfxBufferTargetVertex, 1);
    const std::vector<std::string> made = Names();
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 2), std::vector<std::string>({"CreateScratchBuffer", "CreateBuffer"}))
        << "made at once";
    Real().calls.clear();
    // A size of 0 again means the whole buffer. The client must therefore know the buffer's size
    // itself, and the recorded "ptr, 0, 48" shows that it did.
    void* whole = device.BeginBufferWrite(buffer, 0, 0);
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0xAB, 48);
    device.EndBufferWrite(buffer, 48);
    const std::vector<RecordingGfxDevice::Call> calls = Calls();
    // Searched for by name, because other calls may stand before the write in the record. The text
    // of the name is compared, not its address.
    const auto write = std::find_if(calls.begin(), calls.end(), [](const RecordingGfxDevice::Call& c) { return std::string(c.name) == "BeginBufferWrite"; });
    ASSERT_NE(write, calls.end());
    EXPECT_EQ(write->arguments, "ptr, 0, 48");
    // gtest builds the message only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    device.DeleteBuffer(buffer);
}

// While a request is pending, each update asks the render thread. Once the answer is in, the
// client has it and sends nothing more. The held-back worker fixes the moment at which the one
// turns into the other.
TEST_F(GfxDeviceClientTest, AnAsyncReadbackIsAskedForOnlyUntilItCompletes)
{
    GfxDevice& device = MakeUnstarted();
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    AsyncReadbackRequest request;
    device.RequestAsyncReadback(&request, data);
    EXPECT_EQ(data->status, 1u) << "pending";
    const uint32_t before = Written();
    device.UpdateAsyncReadback(&request, false);
    EXPECT_GT(Written(), before) << "pending: the render thread is asked";
    // Runs the request and the update, which completes the readback. From here on, status is no
    // longer 1.
    RunWorker();
    const uint32_t done = Written();
    device.UpdateAsyncReadback(&request, false);
    EXPECT_EQ(Written(), done) << "completed: answered from the proxy";
    EXPECT_NE(data->status, 1u);
    // The deletion is sent as a command too, so the worker runs once more to carry it out.
    device.DeleteAsyncReadbackData(data);
    RunWorker();
}

// Counts how often the render thread opens a release scope, once with each of two renderers. The
// count must rise with Metal and stay at 0 with the other.
TEST_F(GfxDeviceClientTest, ADeviceOtherThanMetalGetsNoReleaseScope)
{
    // The render thread opens the next scope before it waits for a command.
    static std::atomic<int> s_Scopes{0};
    // Runs on the render thread while the main thread reads the count, hence the atomic. The hooks
    // take plain functions, so the lambda can reach the counter only because it is static.
    GetGfxReleaseScopeHooks().push = [] { ++s_Scopes; return static_cast<void*>(&s_Scopes); };
    GetGfxReleaseScopeHooks().pop = [](void*) {};
    // Puts a recording device in the place of the OpenGL ES one, so the second turn needs no real
    // context.
    GetGfxDeviceModuleSlots().createGLESDevice = [](GfxDeviceRenderer renderer) {
        return static_cast<GfxDevice*>(NewGfxDevice<ContentRecordingDevice>(renderer));
    };
    for (int32_t renderer : {int32_t(kGfxRendererMetal), int32_t(kGfxRendererOpenGLES3x)})
    {
        s_Scopes = 0;
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        // Made directly, because the renderer is what varies here. Storing it in the fixture's
        // m_Device lets Destroy take it down as usual.
        m_Device = MakeGfxDeviceClient(renderer, 0);
        ASSERT_NE(m_Device, nullptr);
        // Gives the render thread at least one command, and the Finish waits until it has run.
        // Without them the count could be read before the thread had done anything.
        m_Device->SetViewport(RectInt());
        m_Device->Finish();
        if (renderer == kGfxRendererMetal)
            EXPECT_GT(s_Scopes.load(), 0);
        else
            EXPECT_EQ(s_Scopes.load(), 0) << "no release scope around commands";
        Destroy();
    }
    // The hooks are global, and the counter belongs to this test, so they go back to their
    // defaults before other tests run.
    GetGfxReleaseScopeHooks() = GfxReleaseScopeHooks();
}

// With no worker to hand the device back, destroying the client makes the calling thread the
// owner. Doing it on a second thread makes the change visible from both sides.
TEST_F(GfxDeviceClientTest, DestroyingAClientWithoutAThreadOnlyRecordsTheOwner)
{
    Make(kGfxThreadingModeNonThreaded);
    uint64_t owner = 0;
    std::thread other([&] {
        owner = GetCurrentGfxThreadId();
        Destroy();
        // Has to be asked on this thread, because the answer depends on which thread is calling.
        EXPECT_TRUE(IsRealGfxDeviceOwnerThread());
    });
    // The join comes before the last checks, so the other thread is done with owner and with the
    // device when they are read here.
    other.join();
    EXPECT_NE(owner, 0u);
    EXPECT_FALSE(IsRealGfxDeviceOwnerThread());
}
} // namespace GfxDeviceClientTestsFile
