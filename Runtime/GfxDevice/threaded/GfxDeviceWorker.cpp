/*
 * Replays commands from a stream on the real graphics device. ExecuteGfxCommand reads an id, finds
 * its function in a table built from the operation list, and that function reads its parameters in
 * the order they were written before calling the device. Results go back through cells,
 * semaphores, atomics and the real-object fields of client proxies. StartGfxWorkerThread gives up
 * the device on the calling thread, then ThreadStart takes it and loops in RunCommands until a
 * command reports the end. Display lists and nested streams run through the same dispatch, so a
 * command behaves alike wherever it was recorded.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GpuRecordingPool.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ProfilerCategories.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Set by the constructor on the creating thread and again by ThreadStart on the render thread, so
// both find the same worker.
thread_local GfxDeviceWorker* t_CurrentWorker = nullptr;
// Nanoseconds. Relaxed atomics are enough, because the total guards no other data.
std::atomic<uint64_t> s_MainWaitTicks{0};
// Kept per thread, so that waits which overlap on two threads do not overwrite each other's start.
thread_local uint64_t t_WaitStart = 0;
// Nanoseconds waited since the last kGfxOpBeginFrameStatsTimer command, which zeroes it. The
// matching end command takes it off the frame's time.
uint64_t s_RenderWaitTicks = 0;
uint64_t s_RenderWaitStart = 0;

// Nanoseconds of the monotonic clock, so a difference of two readings is not upset when the wall
// clock is set. 2 s and 5 ns give 2000000005.
uint64_t NowTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

// Works in pairs: the call with true keeps the start, the call with false adds the time since
// then. A false without a true before it would count from an old start.
void RenderThreadWaitNotice(ThreadedStreamBuffer&, bool waiting)
{
    if (waiting)
        s_RenderWaitStart = NowTicks();
    else
        s_RenderWaitTicks += NowTicks() - s_RenderWaitStart;
}
} // namespace

// The hooks are made on the first call and handed out by reference, so whoever installs push and
// pop changes what RunCommands sees. It tests push alone, so the two must be set together.
GfxReleaseScopeHooks& GetGfxReleaseScopeHooks()
{
    static GfxReleaseScopeHooks hooks;
    return hooks;
}

// Null on a thread that has neither constructed a worker nor runs as one.
GfxDeviceWorker* GetCurrentGfxDeviceWorker()
{
    return t_CurrentWorker;
}

uint64_t GetGfxMainThreadWaitTicks()
{
    return s_MainWaitTicks.load(std::memory_order_relaxed);
}

void ResetGfxMainThreadWaitTicks()
{
    s_MainWaitTicks.store(0, std::memory_order_relaxed);
}

// Same pairing as RenderThreadWaitNotice, but the sum is added atomically because other threads
// may read or reset it meanwhile.
void GfxMainThreadWaitNotice(ThreadedStreamBuffer&, bool waiting)
{
    if (waiting)
        t_WaitStart = NowTicks();
    else
        s_MainWaitTicks.fetch_add(NowTicks() - t_WaitStart, std::memory_order_relaxed);
}

// The worker.

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* mainStream) : m_MainStream(mainStream)
{
    // Gives GetFrameStats something defined to copy before the first kGfxOpSynchronizeFrameStats
    // command has run.
    m_StatsSnapshot.InitDefaults();
    t_CurrentWorker = this;
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The thread goes first: commands use the device until the thread has ended, so destroying the
    // device earlier would pull it from under them.
    StopThread();
    // If another device has been installed globally in the meantime, it is left alone.
    if (m_RealDevice != nullptr && GetRealGfxDevicePtr() == m_RealDevice)
        DestroyRealGfxDevice();
    m_RealDevice = nullptr;
    if (t_CurrentWorker == this)
        t_CurrentWorker = nullptr;
}

// Runs commands until one reports the end of the stream. The render thread spends its life in
// here, so whatever a command leaves behind must be let go inside the loop.
void GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream)
{
    const bool metal = m_RealDevice != nullptr && m_RealDevice->GetRenderer() == kGfxRendererMetal;
    const GfxReleaseScopeHooks& hooks = GetGfxReleaseScopeHooks();
    int count = 0;
    for (;;)
    {
        bool done;
        // One scope per command, so what the hooks collect is let go after that command. A scope
        // around the whole loop would hold it until the thread ends.
        if (metal && hooks.push != nullptr)
        {
            void* scope = hooks.push();
            done = ExecuteGfxCommand(*this, stream);
            hooks.pop(scope);
        }
        else
            done = ExecuteGfxCommand(*this, stream);
        // Leaves without releasing the space read. kGfxCmdEndOfStream has released it by itself,
        // while kGfxCmdEndWithoutRelease ends the run with its space still held, so a release must
        // not be added here.
        if (done)
            return;
        // Many commands do not release what they read. Doing it after each 64th keeps a writer
        // from waiting for room taken up by commands that have already run, without paying for a
        // release on every small command.
        if (++count == 64)
        {
            stream.ReadReleaseData();
            count = 0;
        }
    }
}

// The previous id is printed too, because a meaningless id often comes from the command before it
// reading more or fewer bytes than were written.
void GfxDeviceWorker::ReportUnhandledCommand(int32_t id, ThreadedStreamBuffer& stream)
{
    (void)stream;
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, m_LastCommand));
}

// Index 0 is the present semaphore, signalled by the present command when its record asks for it.
// Other indices return at once.
void GfxDeviceWorker::WaitOnSemaphore(int index)
{
    if (index == 0)
        m_PresentSemaphore.WaitForSignal();
}

// The signed difference survives a wrap of the counter: fence 5 at counter 3 gives 2, not passed;
// fence 0xFFFFFFFF at counter 1 gives -2, passed. It holds while the two are less than 2^31 apart.
// The acquire pairs with the release in PassFence, so work done before the fence is visible to the
// caller.
bool GfxDeviceWorker::HasCPUFencePassed(uint32_t fence) const
{
    return (int32_t)(fence - m_FenceCounter.load(std::memory_order_acquire)) <= 0;
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The counter decides, not the signal: a wake may belong to an earlier fence, or be left over
    // from one nobody waited for, so the test is repeated after each wake.
    while ((int32_t)(fence - m_FenceCounter.load(std::memory_order_acquire)) > 0)
        m_FenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::PassFence()
{
    // Load and store are separate steps, which is enough as long as one thread at a time passes
    // fences.
    uint32_t next = m_FenceCounter.load(std::memory_order_relaxed) + 1;
    // Zero is skipped: 0xFFFFFFFF is followed by 1. Whoever numbers the fences must skip it too,
    // or the two counters drift apart by one at each wrap.
    if (next == 0)
        next = 1;
    // Stored before the signal, so a woken waiter finds the new value and does not go back to
    // sleep.
    m_FenceCounter.store(next, std::memory_order_release);
    m_FenceSemaphore.Signal();
}

void GfxDeviceWorker::SetLastPresentedFrame(uint32_t frame)
{
    // A full barrier with the store (the sanitizer knows no bare fences).
    m_LastPresentedFrame.exchange(frame, std::memory_order_seq_cst);
}

// Copies the last snapshot, not the live counters. The lock keeps a caller from getting half of
// one frame and half of the next.
void GfxDeviceWorker::GetFrameStats(FrameStats& out)
{
    ScopedMutexLock lock(m_StatsMutex);
    FrameStats::Copy(out, m_StatsSnapshot);
}

void GfxDeviceWorker::SnapshotFrameStats(const FrameStats& stats)
{
    ScopedMutexLock lock(m_StatsMutex);
    m_StatsSnapshot = stats;
}

// The thread ends when a command reports done, so a stopping command such as kGfxCmdStopAndAnswer
// must already be in the stream, or the wait has no end. With no thread attached, as on a second
// call, what remains is the change of owner.
void GfxDeviceWorker::StopThread()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        delete m_Thread;
        m_Thread = nullptr;
    }
    // From here on the calling thread counts as the device's owner, as it did before the thread
    // was started.
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
}

// Queues the address, not a copy, so the request must stay alive until its done semaphore is
// signalled. A kGfxOpCreateGpuProgram command then makes the render thread look at the queue.
void GfxDeviceWorker::QueueProgramRequest(GfxProgramRequest* request)
{
    ScopedMutexLock lock(m_RequestMutex);
    m_Requests.push_back(request);
}

// Empties the queue in the order of arrival. One run may serve requests whose own commands come
// later in the stream; those commands then find the queue empty and return.
void GfxDeviceWorker::ServiceProgramRequests()
{
    for (;;)
    {
        GfxProgramRequest* request = nullptr;
        {
            // Held for the queue alone and not while the program is created, so other threads can
            // add requests during a long compile.
            ScopedMutexLock lock(m_RequestMutex);
            if (m_Requests.empty())
                return;
            request = m_Requests.front();
            m_Requests.pop_front();
        }
        *request->result = m_RealDevice->CreateGpuProgram(request->programType, request->source.empty() ? nullptr : request->source.data(), request->outData);
        // Must stay the last use of the request: once signalled, the waiting thread may destroy
        // it.
        request->done.Signal();
    }
}

// Fetches a block in whichever of three forms the writer chose: an address, bytes inside the
// stream, or pieces streamed through the ring. Writer and reader pick the form by the same rule,
// and a mismatch would misread everything after it. The result holds until ReleaseBufferData,
// which the caller runs once the device has used the data.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer)
{
    // Just the address travels, so the memory behind it has to outlive this command.
    if (byPointer)
    {
        const void* data = ReadStreamValue<const void*>(stream);
        stream.ReadReleaseData();
        return data;
    }
    // A stream that is not a ring holds its commands whole in memory, so there a block of any size
    // is read in place.
    const bool ring = stream.GetMode() == ThreadedStreamBuffer::kModeThreaded;
    // With a ring of 1048576 bytes, a block of 524288 bytes is still inline and one byte more is
    // streamed.
    if (!ring || size <= stream.GetBufferSize() / 2)
    {
        // Hands back the space of what was read so far before asking for the block. Otherwise the
        // writer could wait for room that this reader is holding while the reader waits for the
        // block.
        stream.ReadReleaseData();
        return ReadStreamBytes(stream, size);
    }
    // The size word the writer put first is skipped by the stream.
    m_Scratch.resize(size);
    // A block this large may not fit in the ring at once, so it is copied out piece by piece while
    // the writer refills. The scratch buffer makes it contiguous again for the device.
    stream.ReadStreamingData(m_Scratch.data(), size, true, 4, kGfxStreamChunkSize);
    return m_Scratch.data();
}

// Call it after the device has used the data: the release lets the writer overwrite an inline
// block.
void GfxDeviceWorker::ReleaseBufferData(ThreadedStreamBuffer& stream)
{
    stream.ReadReleaseData();
    // Swapping with an empty vector frees the capacity as well. clear() would keep the memory of
    // the largest upload for good.
    std::vector<uint8_t>().swap(m_Scratch);
}

// Wraps the list's bytes in a fresh stream, which starts at the first command on each run, so a
// list can be replayed. The bytes must contain an ending command, as nothing else stops the loop.
void GfxDeviceWorker::ExecuteDisplayList(ThreadedDisplayList& list)
{
    std::vector<uint8_t>& bytes = list.GetCommandBytes();
    ThreadedStreamBuffer stream(bytes.data(), (uint32_t)bytes.size());
    while (!ExecuteGfxCommand(*this, stream))
    {
    }
}

void* GfxDeviceWorker::ThreadStart(void* argument)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(argument);
    // Taken before any other call to the device. StartGfxWorkerThread has released it on the
    // launching thread by then.
    worker.m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
    t_CurrentWorker = &worker;
    // Done here rather than by the launching thread, so that this part of the creation runs on the
    // thread which now owns the device.
    if (worker.m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker.m_RealDevice)->FinishCreation(true);
    // Installed before the first read, so the first wait for commands is counted too.
    worker.m_MainStream->SetReaderWaitNotice(&RenderThreadWaitNotice);
    worker.RunCommands(*worker.m_MainStream);
    return nullptr;
}

void StartGfxWorkerThread(GfxDeviceWorker& worker)
{
    Thread* thread = new Thread;
    worker.AttachThread(thread);
    thread->SetName("VezozGfxDeviceWorker");
    thread->SetScratchBlockSize(0x40000);
    // Has to come before Run, because the new thread acquires the device as its first step.
    worker.GetRealDevice()->ReleaseThreadOwnership();
    thread->SetPriority(worker.GetThreadPriority());
    thread->Run(&GfxDeviceWorker::ThreadStart, &worker, 0, worker.GetThreadProcessor());
}

// Commands. The generic case reads the operation's parameters in order and
// calls the real device; the commands below it read their own layout.

namespace
{
using Worker = GfxDeviceWorker;
using Stream = ThreadedStreamBuffer;

// Serves the operations without an overload of their own. Each argument is read from the stream by
// its type, then the member named in GfxOpInfo is called on the real device. For a waiting
// operation the address of the caller's cell follows the arguments.
template<int No>
void Execute(GfxOpTag<No>, Worker& worker, Stream& stream)
{
    using Info = GfxOpInfo<No>;
    using Params = typename GfxMemberSignature<std::remove_const_t<decltype(Info::kMember)>>::Params;
    // The width of a bool depends on the command. Writer and reader have to agree on it, since a
    // wrong width shifts every value after it.
    constexpr bool byteBool = IsByteBoolCommand(Info::kCommand);
    using Result = typename Info::Result;
    [&]<size_t... I>(std::index_sequence<I...>) {
        // Braced, so the values are read in parameter order.
        std::tuple<decltype(ReadOperationArg<No, I, Params>(stream, byteBool))...> values{ReadOperationArg<No, I, Params>(stream, byteBool)...};
        if constexpr (Info::kWaits)
        {
            // The answer goes to the waiting caller's cell, then the signal.
            void* cell = ReadStreamValue<void*>(stream);
            // A void operation leaves the cell unwritten, but a non-null address still says that a
            // caller waits.
            if constexpr (std::is_void_v<Result>)
                (worker.GetRealDevice()->*Info::kMember)(std::get<I>(values)...);
            else
            {
                // The answer is in the cell before the signal below. After that signal the cell
                // must not be touched, as the caller may have left the scope that holds it.
                const Result result = (worker.GetRealDevice()->*Info::kMember)(std::get<I>(values)...);
                if (cell != nullptr)
                    std::memcpy(cell, &result, sizeof(Result));
            }
            stream.ReadReleaseData();
            // A null cell means nobody waits. Signalling anyway could end some later wait too
            // early.
            if (cell != nullptr)
                worker.SignalCaller();
        }
        else
            (worker.GetRealDevice()->*Info::kMember)(std::get<I>(values)...);
    }(std::make_index_sequence<std::tuple_size_v<Params>>{});
}

// The stream carries the record's address while the description stays with the client, so a record
// must outlive the commands that name it.
template<typename Record>
const Record* ReadStateRecord(Stream& stream)
{
    return ReadStreamValue<const Record*>(stream);
}

using BlendRecord = ClientStateRecord<GfxBlendState, DeviceBlendState>;
using DepthRecord = ClientStateRecord<GfxDepthState, DeviceDepthState>;
using StencilRecord = ClientStateRecord<GfxStencilState, DeviceStencilState>;
using RasterRecord = ClientStateRecord<GfxRasterState, DeviceRasterState>;

// Fills in the real object behind a record the client has already handed out. Set commands stand
// later in the same stream, so they find realState filled without any lock.
void Execute(GfxOpTag<kGfxOpCreateBlendState>, Worker& worker, Stream& stream)
{
    BlendRecord* record = const_cast<BlendRecord*>(ReadStateRecord<BlendRecord>(stream));
    record->realState = worker.GetRealDevice()->CreateBlendState(&record->description);
}
void Execute(GfxOpTag<kGfxOpCreateDepthState>, Worker& worker, Stream& stream)
{
    DepthRecord* record = const_cast<DepthRecord*>(ReadStateRecord<DepthRecord>(stream));
    record->realState = worker.GetRealDevice()->CreateDepthState(&record->description);
}
void Execute(GfxOpTag<kGfxOpCreateStencilState>, Worker& worker, Stream& stream)
{
    StencilRecord* record = const_cast<StencilRecord*>(ReadStateRecord<StencilRecord>(stream));
    record->realState = worker.GetRealDevice()->CreateStencilState(&record->description);
}
void Execute(GfxOpTag<kGfxOpCreateRasterState>, Worker& worker, Stream& stream)
{
    RasterRecord* record = const_cast<RasterRecord*>(ReadStateRecord<RasterRecord>(stream));
    record->realState = worker.GetRealDevice()->CreateRasterState(&record->description);
}
// realState is looked up now and not when the command was written, because the object may not have
// existed then.
void Execute(GfxOpTag<kGfxOpSetBlendState>, Worker& worker, Stream& stream)
{
    worker.GetRealDevice()->SetBlendState(ReadStateRecord<BlendRecord>(stream)->realState);
}
void Execute(GfxOpTag<kGfxOpSetRasterState>, Worker& worker, Stream& stream)
{
    worker.GetRealDevice()->SetRasterState(ReadStateRecord<RasterRecord>(stream)->realState);
}
void Execute(GfxOpTag<kGfxOpSetDepthState>, Worker& worker, Stream& stream)
{
    worker.GetRealDevice()->SetDepthState(ReadStateRecord<DepthRecord>(stream)->realState);
}
void Execute(GfxOpTag<kGfxOpSetStencilState>, Worker& worker, Stream& stream)
{
    // Record and reference are read in two statements on purpose. As arguments of one call their
    // order would be unspecified, and the stream must be read in the order it was written.
    const StencilRecord* record = ReadStateRecord<StencilRecord>(stream);
    const int32_t reference = ReadStreamValue<int32_t>(stream);
    worker.GetRealDevice()->SetStencilState(record->realState, reference);
}

void Execute(GfxOpTag<kGfxOpSetTextures>, Worker& worker, Stream& stream)
{
    const int32_t stage = ReadStreamValue<int32_t>(stream);
    const int32_t count = ReadStreamValue<int32_t>(stream);
    // A negative count is treated as none. The bytes of the bindings are read for a positive count
    // alone.
    std::vector<GfxTextureBinding> bindings((size_t)(count > 0 ? count : 0));
    if (count > 0)
        std::memcpy(bindings.data(), ReadStreamBytes(stream, (uint32_t)(count * sizeof(GfxTextureBinding))), count * sizeof(GfxTextureBinding));
    worker.GetRealDevice()->SetTextures(stage, count, bindings.data());
}

void Execute(GfxOpTag<kGfxOpSetTextureSamplerParams>, Worker& worker, Stream& stream)
{
    const TextureID texture = ReadStreamValue<TextureID>(stream);
    // Travels by value. The device gets the address of this local, which is good for the length of
    // the call.
    const GfxSamplerParams sampler = ReadStreamValue<GfxSamplerParams>(stream);
    worker.GetRealDevice()->SetTextureSamplerParams(texture, &sampler);
}

// A sheet the client flattened into the stream.
void ReadFlattenedSheet(Stream& stream, ShaderPropertySheet& sheet)
{
    const uint64_t size = ReadStreamValue<uint64_t>(stream);
    const uint8_t* bytes = ReadStreamBytes(stream, (uint32_t)size);
    sheet.InitFromFlattened(bytes, (size_t)size);
}

void Execute(GfxOpTag<kGfxOpSetShaderPropertySheet>, Worker& worker, Stream& stream)
{
    // The sheet is rebuilt for this call and destroyed after it, so the device has to take what it
    // needs before returning.
    ShaderPropertySheet sheet(kMemTempAlloc);
    ReadFlattenedSheet(stream, sheet);
    worker.GetRealDevice()->SetShaderPropertySheet(&sheet);
}

void Execute(GfxOpTag<kGfxOpSetExtraShaderProperties>, Worker& worker, Stream& stream)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    ReadFlattenedSheet(stream, sheet);
    worker.GetRealDevice()->SetExtraShaderProperties(&sheet);
}

// Carries no parameters: the requests wait in the worker's queue, and the command is there to make
// the render thread look.
void Execute(GfxOpTag<kGfxOpCreateGpuProgram>, Worker& worker, Stream&)
{
    worker.ServiceProgramRequests();
}

// The stream holds the programs of all stages, then all parameter layouts, then a word that says
// whether values follow. Values come per stage as a size and that many bytes.
void Execute(GfxOpTag<kGfxOpSetShadersMainThread>, Worker& worker, Stream& stream)
{
    GpuProgram* programs[kGfxShaderStageCount];
    const GpuProgramParameters* parameters[kGfxShaderStageCount];
    for (GpuProgram*& program : programs)
        program = ReadStreamValue<GpuProgram*>(stream);
    for (const GpuProgramParameters*& layout : parameters)
        layout = ReadStreamValue<const GpuProgramParameters*>(stream);
    const bool hasValues = ReadStreamValue<uint32_t>(stream) != 0;
    ShaderParamData values;
    for (int stage = 0; stage < kGfxShaderStageCount && hasValues; ++stage)
    {
        // No size word is written for a stage without a program. Reading one here would take the
        // next stage's data for it.
        if (programs[stage] == nullptr)
            continue;
        const uint32_t size = ReadStreamValue<uint32_t>(stream);
        values.values[stage].resize_uninitialized(size);
        if (size != 0)
            std::memcpy(values.values[stage].data(), ReadStreamBytes(stream, size), size);
    }
    GfxDevice& device = *worker.GetRealDevice();
    if (device.IsThreadable())
    {
        const void* noBlocks[kGfxShaderStageCount] = {};
        // The threadable device receives the layouts as its parameter blocks. Without values it
        // gets a null block for each stage and null property data, so the two arrive together or
        // not at all.
        const void* const* blocks = hasValues ? reinterpret_cast<const void* const*>(parameters) : noBlocks;
        static_cast<GfxThreadableDevice&>(device).SetShadersOnRenderThread(programs, blocks, hasValues ? &values : nullptr);
    }
    else
        device.SetShadersMainThread(programs, parameters);
    device.ClearMatricesChangedFlags();
}

void Execute(GfxOpTag<kGfxOpUpdateConstantBuffer>, Worker& worker, Stream& stream)
{
    const uint64_t id = ReadStreamValue<uint64_t>(stream);
    const uint64_t size = ReadStreamValue<uint64_t>(stream);
    // With size 0 there is no block in the stream, and ReadBufferData would consume the next
    // command instead.
    const void* data = size > 0 ? worker.ReadBufferData(stream, (uint32_t)size, false) : nullptr;
    worker.GetRealDevice()->UpdateConstantBuffer((uint32_t)id, data, (int32_t)size);
    worker.ReleaseBufferData(stream);
}

void Execute(GfxOpTag<kGfxOpUpdateBuffer>, Worker& worker, Stream& stream)
{
    GfxBuffer* buffer = ReadStreamValue<GfxBuffer*>(stream);
    const bool hasData = ReadStreamBool(stream, true);
    const uint32_t flags = ReadStreamValue<uint32_t>(stream);
    const uint32_t size = ReadStreamValue<uint32_t>(stream);
    // Bit 0 of the flags selects the by-pointer form. The flags still go to the device unchanged.
    const void* data = hasData ? worker.ReadBufferData(stream, size, (flags & 1) != 0) : nullptr;
    worker.GetRealDevice()->UpdateBuffer(buffer, data, flags);
    worker.ReleaseBufferData(stream);
}

void Execute(GfxOpTag<kGfxOpUpdateBufferReallocate>, Worker& worker, Stream& stream)
{
    GfxBuffer* buffer = ReadStreamValue<GfxBuffer*>(stream);
    const uint32_t newSize = ReadStreamValue<uint32_t>(stream);
    const uint32_t hasData = ReadStreamValue<uint32_t>(stream);
    // The new size of the buffer is also the length of the data that follows it.
    const void* data = hasData != 0 ? worker.ReadBufferData(stream, newSize, false) : nullptr;
    worker.GetRealDevice()->UpdateBufferReallocate(buffer, data, newSize);
    worker.ReleaseBufferData(stream);
}

// Up to 124 ranges on the stack, more in a temporary array.
void Execute(GfxOpTag<kGfxOpUpdateBufferRanges>, Worker& worker, Stream& stream)
{
    GfxBuffer* buffer = ReadStreamValue<GfxBuffer*>(stream);
    // Read and dropped, to bring the stream to the count behind it.
    ReadStreamValue<uint32_t>(stream);
    const int32_t count = ReadStreamValue<int32_t>(stream);
    const uint64_t first = ReadStreamValue<uint64_t>(stream);
    const uint64_t last = ReadStreamValue<uint64_t>(stream);
    // Without ranges neither the total nor a block follows. The device is still called, so that it
    // learns first and last.
    if (count <= 0)
    {
        worker.GetRealDevice()->UpdateBufferRanges(buffer, nullptr, 0, (uint32_t)first, (uint32_t)last);
        stream.ReadReleaseData();
        return;
    }
    const uint64_t total = ReadStreamValue<uint64_t>(stream);
    const uint8_t* block = static_cast<const uint8_t*>(worker.ReadBufferData(stream, (uint32_t)total, false));
    GfxBufferRange onStack[124];
    std::vector<GfxBufferRange> onHeap;
    GfxBufferRange* ranges = onStack;
    if (count > 124)
    {
        onHeap.resize((size_t)count);
        ranges = onHeap.data();
    }
    // The block starts with eight bytes per range, offset then size, and the contents follow back
    // to back. For two ranges of 16 and 32 bytes the table takes 16 bytes, the sources start at 16
    // and 32, and the total is 64.
    const uint8_t* bytes = block + (size_t)count * 8;
    for (int32_t i = 0; i < count; ++i)
    {
        // Copied bytewise, as the block is plain bytes. The two fields are read as 4 bytes each,
        // whatever the layout of GfxBufferRange.
        std::memcpy(&ranges[i].offset, block + i * 8, 4);
        std::memcpy(&ranges[i].size, block + i * 8 + 4, 4);
        ranges[i].source = bytes;
        bytes += ranges[i].size;
    }
    worker.GetRealDevice()->UpdateBufferRanges(buffer, ranges, count, (uint32_t)first, (uint32_t)last);
    worker.ReleaseBufferData(stream);
}

// One write into a buffer, checked against its size first.
void Execute(GfxOpTag<kGfxOpEndBufferWrite>, Worker& worker, Stream& stream)
{
    GfxBuffer* buffer = ReadStreamValue<GfxBuffer*>(stream);
    const uint64_t offset = ReadStreamValue<uint64_t>(stream);
    const uint64_t size = ReadStreamValue<uint64_t>(stream);
    const uint32_t bufferSize = ReadStreamValue<uint32_t>(stream);
    // Read before the check, so that the stream stands behind the block even when the write is
    // refused.
    const void* data = worker.ReadBufferData(stream, (uint32_t)size, false);
    // The sum alone could wrap: offset 2^64 - 16 with size 32 adds up to 16 and would pass for a
    // buffer of 64 bytes. The separate tests of offset and size catch that.
    if (bufferSize < offset + size || bufferSize < offset || bufferSize < size)
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    else if (void* target = worker.GetRealDevice()->BeginBufferWrite(buffer, (uint32_t)offset, (uint32_t)size))
    {
        std::memcpy(target, data, (size_t)size);
        worker.GetRealDevice()->EndBufferWrite(buffer, (uint32_t)size);
    }
    worker.ReleaseBufferData(stream);
}

void Execute(GfxOpTag<kGfxOpDrawBuffers>, Worker& worker, Stream& stream)
{
    GfxBuffer* indexBuffer = ReadStreamValue<GfxBuffer*>(stream);
    const int32_t topology = ReadStreamValue<int32_t>(stream);
    const int32_t streamCount = ReadStreamValue<int32_t>(stream);
    const int32_t rangeCount = ReadStreamValue<int32_t>(stream);
    VertexDeclaration* declaration = ReadStreamValue<VertexDeclaration*>(stream);
    // The counts were written ahead of the declaration because they size both arrays. All streams
    // come first, then all ranges.
    std::vector<GfxVertexStream> streams((size_t)streamCount);
    std::vector<GfxDrawRange> ranges((size_t)rangeCount);
    for (GfxVertexStream& s : streams)
        s = ReadStreamValue<GfxVertexStream>(stream);
    for (GfxDrawRange& r : ranges)
        r = ReadStreamValue<GfxDrawRange>(stream);
    worker.GetRealDevice()->DrawBuffers(indexBuffer, topology, streams.data(), streamCount, ranges.data(), rangeCount, declaration);
}

void Execute(GfxOpTag<kGfxOpSyncGeometryJob>, Worker& worker, Stream& stream)
{
    int32_t value = ReadStreamValue<int32_t>(stream);
    worker.GetRealDevice()->SyncGeometryJob(&value);
}

void Execute(GfxOpTag<kGfxOpAllocRenderSurface>, Worker& worker, Stream& stream)
{
    ClientRenderSurface* proxy = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    const bool color = ReadStreamBool(stream, true);
    // The client has been using the proxy since it allocated it. From here on later commands can
    // reach the real surface through it.
    proxy->realSurface = worker.GetRealDevice()->AllocRenderSurface(color);
}

void Execute(GfxOpTag<kGfxOpDeallocRenderSurface>, Worker& worker, Stream& stream)
{
    RenderSurfaceBase* proxy = ReadStreamValue<RenderSurfaceBase*>(stream);
    if (RenderSurfaceBase* real = RealSurfaceOf(proxy))
        worker.GetRealDevice()->DeallocRenderSurface(real);
    // The proxy is freed here and not by the client, because commands earlier in the stream may
    // still have named it.
    FreeWithLabel(proxy, kMemGfxThread);
}

void CreatePlatformSurface(Worker& worker, Stream& stream, bool color)
{
    const int32_t format = ReadStreamValue<int32_t>(stream);
    ClientRenderSurface* proxy = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    RenderSurfaceBase* real = proxy->realSurface;
    // Both values have been read by now, so leaving early keeps the stream in step.
    if (real == nullptr)
        return;
    // The client describes the surface on its proxy, so the description has to reach the real
    // surface before the platform part is created from it.
    CopyDescriptionToReal(*proxy, *real);
    const bool created = color ? worker.GetRealDevice()->CreateColorRenderSurfacePlatform(real, format)
                               : worker.GetRealDevice()->CreateDepthRenderSurfacePlatform(real, format);
    if (!created)
    {
        // Marked on both: the real device works with one surface, the client looks at the other.
        real->flags |= kSurfaceCreateFailed;
        proxy->flags |= kSurfaceCreateFailed;
    }
}
void Execute(GfxOpTag<kGfxOpCreateColorRenderSurfacePlatform>, Worker& worker, Stream& stream) { CreatePlatformSurface(worker, stream, true); }
void Execute(GfxOpTag<kGfxOpCreateDepthRenderSurfacePlatform>, Worker& worker, Stream& stream) { CreatePlatformSurface(worker, stream, false); }

template<int No>
void ExecuteTextureUpload(Worker& worker, Stream& stream)
{
    const TextureID texture = ReadStreamValue<TextureID>(stream);
    GfxTextureUpload upload = ReadStreamValue<GfxTextureUpload>(stream);
    // The data address in the copied record is replaced by the place where the bytes are now. Bit
    // 0 of uploadFlags says whether they came by pointer.
    upload.data = static_cast<const uint8_t*>(worker.ReadBufferData(stream, (uint32_t)upload.size, (upload.uploadFlags & 1) != 0));
    (worker.GetRealDevice()->*GfxOpInfo<No>::kMember)(texture, &upload);
    worker.ReleaseBufferData(stream);
}
void Execute(GfxOpTag<kGfxOpUploadTextureSubData2D>, Worker& worker, Stream& stream)
{
    const TextureID texture = ReadStreamValue<TextureID>(stream);
    const int32_t mipLevel = ReadStreamValue<int32_t>(stream);
    const RectInt region = ReadStreamValue<RectInt>(stream);
    const int32_t format = ReadStreamValue<int32_t>(stream);
    const uint32_t size = ReadStreamValue<uint32_t>(stream);
    // This upload has no record with flags, so the form of its block travels as a word of its own.
    const bool byPointer = ReadStreamValue<uint32_t>(stream) != 0;
    const uint8_t* data = static_cast<const uint8_t*>(worker.ReadBufferData(stream, size, byPointer));
    worker.GetRealDevice()->UploadTextureSubData2D(texture, data, mipLevel, region, format);
    worker.ReleaseBufferData(stream);
}
void Execute(GfxOpTag<kGfxOpUploadTexture2D>, Worker& worker, Stream& stream) { ExecuteTextureUpload<kGfxOpUploadTexture2D>(worker, stream); }
void Execute(GfxOpTag<kGfxOpUploadTextureCube>, Worker& worker, Stream& stream) { ExecuteTextureUpload<kGfxOpUploadTextureCube>(worker, stream); }
void Execute(GfxOpTag<kGfxOpUploadTexture3D>, Worker& worker, Stream& stream) { ExecuteTextureUpload<kGfxOpUploadTexture3D>(worker, stream); }
void Execute(GfxOpTag<kGfxOpUploadTexture2DArray>, Worker& worker, Stream& stream) { ExecuteTextureUpload<kGfxOpUploadTexture2DArray>(worker, stream); }
void Execute(GfxOpTag<kGfxOpUploadTextureCubeArray>, Worker& worker, Stream& stream) { ExecuteTextureUpload<kGfxOpUploadTextureCubeArray>(worker, stream); }

void Execute(GfxOpTag<kGfxOpInvokePluginExtensionEvent>, Worker& worker, Stream& stream)
{
    using Params = GfxMemberSignature<std::remove_const_t<decltype(GfxOpInfo<kGfxOpInvokePluginExtensionEvent>::kMember)>>::Params;
    const GfxPluginEventAndDataFunc function = ReadOperationArg<216, 0, Params>(stream, false);
    const void* copy = ReadOperationArg<216, 1, Params>(stream, false);
    // An event without parameters is passed on as such; there is no surface to translate.
    if (copy == nullptr)
        return worker.GetRealDevice()->InvokePluginExtensionEvent(function, nullptr);
    PluginExtensionEventParams params;
    std::memcpy(&params, copy, sizeof(params));
    // The callback must see the real surface, not the client's proxy. The change is made in the
    // local copy, so the recorded bytes keep the proxy and can be replayed.
    params.surface = RealSurfaceOf(params.surface);
    worker.GetRealDevice()->InvokePluginExtensionEvent(function, &params);
}

void Execute(GfxOpTag<kGfxOpPresentFrameWithHint>, Worker& worker, Stream& stream)
{
    // A fixed record of 12 bytes: the signal flag in byte 0, the hint at 4 and the frame number at
    // 8. Bytes 1 to 3 are not read.
    const uint8_t* record = stream.ReserveReadData(12, 4);
    const bool signal = record[0] != 0;
    int32_t hint;
    uint32_t frame;
    std::memcpy(&hint, record + 4, 4);
    std::memcpy(&frame, record + 8, 4);
    // The plain present and the one with a hint share a command id. A hint of -1 stands for the
    // plain one.
    if (hint == -1)
        worker.GetRealDevice()->PresentFrame();
    else
        worker.GetRealDevice()->PresentFrameWithHint(hint);
    if (signal)
        worker.SignalPresent();
    worker.SetLastPresentedFrame(frame);
    stream.ReadReleaseData();
}

void Execute(GfxOpTag<kGfxOpFlush>, Worker& worker, Stream& stream)
{
    worker.GetRealDevice()->Flush();
    stream.ReadReleaseData();
}

// Fences pass in stream order, so once a fence has passed, the commands written before it have
// been run.
void Execute(GfxOpTag<kGfxOpInsertCPUFence>, Worker& worker, Stream&)
{
    worker.PassFence();
}

// 10150: the main thread hands the device back.
void Execute(GfxOpTag<kGfxOpAcquireThreadOwnership>, Worker& worker, Stream&)
{
    // The main thread must have released the device before it writes this command. The signal
    // below tells it that the render thread holds the device again.
    worker.GetRealDevice()->AcquireThreadOwnership();
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
    worker.SignalCaller();
    worker.SetOwnsDevice(true);
}

// 10151: the main thread takes the device.
void Execute(GfxOpTag<kGfxOpReleaseThreadOwnership>, Worker& worker, Stream&)
{
    // The device is let go before the signal, so the waiting thread can acquire it as soon as it
    // wakes.
    worker.GetRealDevice()->ReleaseThreadOwnership();
    worker.SetOwnsDevice(false);
    worker.SignalCaller();
}

// Takes the statistics as they stand at this point in the stream, while the device is idle between
// commands. Other threads read the copy through GetFrameStats.
void Execute(GfxOpTag<kGfxOpSynchronizeFrameStats>, Worker& worker, Stream&)
{
    worker.SnapshotFrameStats(worker.GetRealDevice()->GetFrameStats());
}

void Execute(GfxOpTag<kGfxOpCreateAsyncReadbackData>, Worker& worker, Stream& stream)
{
    ThreadedAsyncReadbackData* proxy = ReadStreamValue<ThreadedAsyncReadbackData*>(stream);
    proxy->realData = worker.GetRealDevice()->CreateAsyncReadbackData();
}

void Execute(GfxOpTag<kGfxOpDeleteAsyncReadbackData>, Worker& worker, Stream& stream)
{
    ThreadedAsyncReadbackData* proxy = ReadStreamValue<ThreadedAsyncReadbackData*>(stream);
    worker.GetRealDevice()->DeleteAsyncReadbackData(proxy->realData);
    // The render thread deletes the proxy, since commands ahead of this one could still use it.
    delete proxy;
}

void PublishReadback(ThreadedAsyncReadbackData& proxy, int32_t serial, int32_t status)
{
    // The status goes first. A reader that loads the serial with acquire and finds its own number
    // is then sure to see the status belonging to that request or to a later one.
    proxy.completedStatus.store(status, std::memory_order_release);
    proxy.completedSerial.store(serial, std::memory_order_release);
}

void Execute(GfxOpTag<kGfxOpRequestAsyncReadback>, Worker& worker, Stream& stream)
{
    ThreadedAsyncReadbackData* proxy = ReadStreamValue<ThreadedAsyncReadbackData*>(stream);
    AsyncReadbackRequest* request = ReadStreamValue<AsyncReadbackRequest*>(stream);
    const int32_t serial = ReadStreamValue<int32_t>(stream);
    worker.GetRealDevice()->RequestAsyncReadback(request, proxy->realData);
    // The serial tells the client which request the status belongs to. Without a real object the
    // status is 1 here and 0 in the update below.
    PublishReadback(*proxy, serial, proxy->realData != nullptr ? (int32_t)proxy->realData->status : 1);
}

void Execute(GfxOpTag<kGfxOpUpdateAsyncReadback>, Worker& worker, Stream& stream)
{
    ThreadedAsyncReadbackData* proxy = ReadStreamValue<ThreadedAsyncReadbackData*>(stream);
    const AsyncReadbackRequest* request = ReadStreamValue<const AsyncReadbackRequest*>(stream);
    const bool wait = ReadStreamBool(stream, true);
    const int32_t serial = ReadStreamValue<int32_t>(stream);
    worker.GetRealDevice()->UpdateAsyncReadback(request, wait);
    PublishReadback(*proxy, serial, proxy->realData != nullptr ? (int32_t)proxy->realData->status : 0);
    // Signalled after publishing, so the caller finds the new status when it wakes.
    if (wait)
        worker.SignalCaller();
}

void Execute(GfxOpTag<kGfxOpCreateComputeProgram>, Worker& worker, Stream& stream)
{
    // The handle is a cell the client allocated. It gives that address out as the program, and the
    // real one is put inside once it exists.
    ComputeProgram** handle = ReadStreamValue<ComputeProgram**>(stream);
    const uint64_t nameLength = ReadStreamValue<uint64_t>(stream);
    const uint64_t codeSize = ReadStreamValue<uint64_t>(stream);
    // The name is read and dropped. Its bytes stand between the sizes and the code.
    ReadStreamBytes(stream, (uint32_t)nameLength);
    const uint8_t* code = static_cast<const uint8_t*>(worker.ReadBufferData(stream, (uint32_t)codeSize, false));
    *handle = worker.GetRealDevice()->CreateComputeProgram(code, (uint32_t)codeSize);
    worker.ReleaseBufferData(stream);
}

void Execute(GfxOpTag<kGfxOpDestroyComputeProgram>, Worker& worker, Stream& stream)
{
    ComputeProgram** handle = ReadStreamValue<ComputeProgram**>(stream);
    // The cell may hold null if no program was created. The cell itself is freed in both cases.
    if (*handle != nullptr)
        worker.GetRealDevice()->DestroyComputeProgram(*handle);
    FreeWithLabel(handle, kMemGfxThread);
}

void Execute(GfxOpTag<kGfxOpInvokeRegisteredCallbacks>, Worker& worker, Stream& stream)
{
    // The function pointers travel in the command, so a change to the registered callbacks after
    // it was written does not affect this run.
    const uint64_t count = ReadStreamValue<uint64_t>(stream);
    for (uint64_t i = 0; i < count; ++i)
        ReadStreamValue<GfxDeviceCallback>(stream)(*worker.GetRealDevice(), 1);
}

// The client took one reference of the entry for the command.
template<int No>
void ExecuteGpuRecording(Worker& worker, Stream& stream)
{
    GpuRecordingEntry* entry = ReadStreamValue<GpuRecordingEntry*>(stream);
    const bool flag = ReadStreamBool(stream, IsByteBoolCommand(GfxOpInfo<No>::kCommand));
    (worker.GetRealDevice()->*GfxOpInfo<No>::kMember)(entry, flag);
    // Dropped after the device call, because this may be the last reference to the entry.
    if (entry != nullptr)
        entry->Release();
    stream.ReadReleaseData();
}
void Execute(GfxOpTag<kGfxOpBeginGpuRecording>, Worker& worker, Stream& stream) { ExecuteGpuRecording<kGfxOpBeginGpuRecording>(worker, stream); }
void Execute(GfxOpTag<kGfxOpEndGpuRecording>, Worker& worker, Stream& stream) { ExecuteGpuRecording<kGfxOpEndGpuRecording>(worker, stream); }

// Compute constant buffers, by the client's handles.
void Execute(GfxOpTag<kGfxOpCreateComputeConstantBuffers>, Worker& worker, Stream& stream)
{
    const int32_t count = ReadStreamValue<int32_t>(stream);
    std::vector<ClientComputeConstantBuffer*> handles((size_t)count);
    std::vector<uint32_t> sizes((size_t)count);
    for (int32_t i = 0; i < count; ++i)
    {
        handles[(size_t)i] = ReadStreamValue<ClientComputeConstantBuffer*>(stream);
        // The size comes from the client's handle, not from the stream, so the handle must be
        // filled in before the command is written.
        sizes[(size_t)i] = handles[(size_t)i]->size;
    }
    // Starts out null, so a buffer the device does not create leaves a null realBuffer in its
    // handle.
    std::vector<ComputeConstantBuffer*> real((size_t)count, nullptr);
    worker.GetRealDevice()->CreateComputeConstantBuffers(count, sizes.data(), real.data());
    for (int32_t i = 0; i < count; ++i)
        handles[(size_t)i]->realBuffer = real[(size_t)i];
}

void Execute(GfxOpTag<kGfxOpDestroyComputeConstantBuffers>, Worker& worker, Stream& stream)
{
    const int32_t count = ReadStreamValue<int32_t>(stream);
    std::vector<ComputeConstantBuffer*> handles((size_t)count);
    for (ComputeConstantBuffer*& handle : handles)
        handle = ReadStreamValue<ComputeConstantBuffer*>(stream);
    // Must come before the loop that frees the handles, because the real buffers' addresses are
    // stored in them.
    const std::vector<ComputeConstantBuffer*> real = RealConstantBuffers(count, handles.data());
    for (ComputeConstantBuffer* handle : handles)
        if (handle != nullptr)
            FreeWithLabel(handle, kMemGfxThread);
    worker.GetRealDevice()->DestroyComputeConstantBuffers(count, real.data());
}

void Execute(GfxOpTag<kGfxOpUpdateComputeConstantBuffers>, Worker& worker, Stream& stream)
{
    const int32_t count = ReadStreamValue<int32_t>(stream);
    const uint32_t bindFlags = ReadStreamValue<uint32_t>(stream);
    std::vector<ComputeConstantBuffer*> handles((size_t)count);
    std::vector<uint32_t> offsets((size_t)count), sizes((size_t)count);
    std::vector<int32_t> bindPoints((size_t)count);
    // The stream holds the four values buffer by buffer, while the device wants one array per
    // value.
    for (size_t i = 0; i < handles.size(); ++i)
    {
        handles[i] = ReadStreamValue<ComputeConstantBuffer*>(stream);
        offsets[i] = ReadStreamValue<uint32_t>(stream);
        sizes[i] = ReadStreamValue<uint32_t>(stream);
        bindPoints[i] = ReadStreamValue<int32_t>(stream);
    }
    const uint64_t blockSize = ReadStreamValue<uint64_t>(stream);
    // One block serves all the buffers of the command. The offsets and sizes in the layout say how
    // it is divided.
    const void* data = blockSize > 0 ? worker.ReadBufferData(stream, (uint32_t)blockSize, false) : nullptr;
    ComputeConstantBufferLayout layout;
    layout.offsets = offsets.data();
    layout.sizes = sizes.data();
    layout.bindPoints = bindPoints.data();
    // The layout points into the local vectors, and the translated buffers are a temporary that
    // lasts until the end of this statement. The device cannot keep either beyond the call.
    worker.GetRealDevice()->UpdateComputeConstantBuffers(count, RealConstantBuffers(count, handles.data()).data(), bindFlags, data, &layout);
    worker.ReleaseBufferData(stream);
}

// The render thread's waits for commands are not render time.
void Execute(GfxOpTag<kGfxOpBeginFrameStatsTimer>, Worker& worker, Stream&)
{
    worker.GetRealDevice()->BeginFrameStatsTimer();
    // Waits before this point belong to the previous frame.
    s_RenderWaitTicks = 0;
}

void Execute(GfxOpTag<kGfxOpEndFrameStatsTimer>, Worker& worker, Stream&)
{
    GfxDevice& device = *worker.GetRealDevice();
    // The device has to work out its total first, and the waits are then taken off it. Ticks are
    // nanoseconds, so 2000000 of them subtract 0.002 seconds.
    device.EndFrameStatsTimer();
    // The device's own record (not a const object): only its total changes.
    const_cast<FrameStats&>(device.GetFrameStats()).timerTotal -= (float)((double)s_RenderWaitTicks * 1e-9);
}

void Execute(GfxOpTag<kGfxOpReinitializeDeviceState>, Worker& worker, Stream& stream)
{
    const void* data = ReadStreamValue<const void*>(stream);
    ClientRenderSurface* color = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    ClientRenderSurface* depth = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    const bool waits = ReadStreamValue<uint32_t>(stream) != 0;
    GfxDevice& device = *worker.GetRealDevice();
    device.ReinitializeDeviceState(data);
    // The device may have new back buffers now. The proxies are linked again before the signal, so
    // a waiting caller finds them current.
    color->realSurface = device.GetBackBufferColorSurface();
    depth->realSurface = device.GetBackBufferDepthSurface();
    stream.ReadReleaseData();
    if (waits)
        worker.SignalCaller();
}

void Execute(GfxOpTag<kGfxOpSetDisplayTarget>, Worker& worker, Stream& stream)
{
    const int32_t display = ReadStreamValue<int32_t>(stream);
    ClientRenderSurface* color = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    ClientRenderSurface* depth = static_cast<ClientRenderSurface*>(ReadStreamValue<RenderSurfaceBase*>(stream));
    worker.GetRealDevice()->SetDisplayTarget(display);
    // Switching the display can change which surfaces are the back buffer, so both proxies are
    // linked again.
    color->realSurface = worker.GetRealDevice()->GetBackBufferColorSurface();
    depth->realSurface = worker.GetRealDevice()->GetBackBufferDepthSurface();
}

// A null handle, or a proxy not made yet, stands for the back buffer.
void Execute(GfxOpTag<kGfxOpSetRenderTargets>, Worker& worker, Stream& stream)
{
    RenderTargetSetup setup = ReadStreamValue<RenderTargetSetup>(stream);
    GfxDevice& device = *worker.GetRealDevice();
    ValidateSetRenderTargets(device, RealRenderTargets(device, setup));
}

void Execute(GfxOpTag<kGfxOpBeginRenderPass>, Worker& worker, Stream& stream)
{
    RenderPassSetup setup;
    const uint64_t subPassCount = ReadStreamValue<uint64_t>(stream);
    setup.subPasses.resize(subPassCount);
    for (RenderSubPass& subPass : setup.subPasses)
    {
        // Inputs and colours are stored alike, a count followed by its indices, and in this order.
        // An empty list is a count of 0 with no bytes behind it.
        for (dynamic_array<int32_t>* list : {&subPass.inputs, &subPass.colors})
        {
            const uint64_t count = ReadStreamValue<uint64_t>(stream);
            list->resize_uninitialized(count);
            if (count != 0)
                std::memcpy(list->data(), ReadStreamBytes(stream, (uint32_t)(count * sizeof(int32_t))), count * sizeof(int32_t));
        }
        subPass.readsDepth = ReadStreamBool(stream, true);
    }
    const uint64_t attachmentCount = ReadStreamValue<uint64_t>(stream);
    setup.attachments.resize(attachmentCount);
    for (RenderPassAttachment& attachment : setup.attachments)
    {
        attachment = ReadStreamValue<RenderPassAttachment>(stream);
        // The attachments were recorded with the client's proxies, which mean nothing to the real
        // device.
        attachment.surface = LinkRealSurface(attachment.surface);
    }
    setup.depthAttachment = ReadStreamValue<int32_t>(stream);
    // Through the checked entry, which also keeps the pass for its sub-passes.
    RenderPassBegin(*worker.GetRealDevice(), setup);
    stream.ReadReleaseData();
}

void Execute(GfxOpTag<kGfxOpNextSubPass>, Worker& worker, Stream& stream)
{
    ValidateNextSubPass(*worker.GetRealDevice());
    stream.ReadReleaseData();
}

void Execute(GfxOpTag<kGfxOpEndRenderPass>, Worker& worker, Stream& stream)
{
    ValidateEndRenderPass(*worker.GetRealDevice());
    stream.ReadReleaseData();
}

// Commands without an operation of the list.
bool ExecuteStreamCommand(uint32_t id, Worker& worker, Stream& stream)
{
    switch (id)
    {
        // Ends the loop for good and tells the caller that everything written before has been run.
        case kGfxCmdStopAndAnswer:
            worker.SignalCaller();
            return true;
        case kGfxCmdEndOfStream:
            stream.ReadReleaseData();
            return true;
        // Ends the run but leaves the space read unreleased, unlike kGfxCmdEndOfStream.
        case kGfxCmdEndWithoutRelease:
            return true;
        case kGfxCmdCallDisplayList:
        {
            ThreadedDisplayList* list = ReadStreamValue<ThreadedDisplayList*>(stream);
            // The patches are part of the calling stream and must be read before the list runs,
            // both to change its bytes in time and to leave the stream at the next command.
            list->ApplyPatchBlocks(stream);
            worker.ExecuteDisplayList(*list);
            // Balances the reference held for this command. It comes after the run, because it may
            // be the last one.
            list->Release();
            return false;
        }
        case kGfxCmdNestedStream:
        {
            Stream* nested = ReadStreamValue<Stream*>(stream);
            // The nested stream runs to its own ending command. That result is swallowed and false
            // returned, so the outer stream carries on.
            if (nested != nullptr)
                while (!ExecuteGfxCommand(worker, *nested))
                {
                }
            return false;
        }
        default:
            return false;
    }
}

using ExecuteFunction = void (*)(Worker&, Stream&);

// Gives all operations one plain function type for the table. A non-template Execute wins over the
// generic template, but it has to be declared above this point to be found; below it, the generic
// case would be taken silently.
template<int No>
void ExecuteOperation(Worker& worker, Stream& stream)
{
    Execute(GfxOpTag<No>{}, worker, stream);
}

// Later operations of the list overwrite earlier ones with the same id: the
// two presents and the two halves of a buffer write share one case.
template<int No, uint32_t Id>
constexpr void SetCase(std::array<ExecuteFunction, kGfxCommandCount>& table)
{
    // Id 0 marks an operation without a command. The others are stored from kGfxCommandFirst on,
    // so that id lands in slot 0.
    if constexpr (Id != 0)
        table[Id - kGfxCommandFirst] = &ExecuteOperation<No>;
}

std::array<ExecuteFunction, kGfxCommandCount> MakeCommandTable()
{
    // Starts out all null. GfxCommandHasCase relies on that to tell ids without a function.
    std::array<ExecuteFunction, kGfxCommandCount> table{};
#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, flag, published, waits, failed, id) SetCase<no, id>(table);
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
    return table;
}

const std::array<ExecuteFunction, kGfxCommandCount>& CommandTable()
{
    // Built once, on first use. The language makes that initialisation wait for a second thread
    // arriving at the same time.
    static const std::array<ExecuteFunction, kGfxCommandCount> table = MakeCommandTable();
    return table;
}

// Must match the cases of ExecuteStreamCommand and the dynamic chunk range in ExecuteGfxCommand.
// An id listed here but handled in neither would count as run while its parameters stay in the
// stream.
bool IsStreamCommand(uint32_t id)
{
    switch (id)
    {
        case kGfxCmdStopAndAnswer: case kGfxCmdEndOfStream: case kGfxCmdEndWithoutRelease: case kGfxCmdCallDisplayList:
        case kGfxCmdNestedStream: case kGfxCmdDynamicChunkUpload: case kGfxCmdDynamicChunkDraw: case kGfxCmdDynamicRelease:
            return true;
        default:
            return false;
    }
}
} // namespace

// Has to be set before dynamic chunk commands are run. While it is null they are reported as
// unhandled.
static GfxDynamicChunkExecutor s_DynamicChunkExecutor = nullptr;

void SetGfxDynamicChunkExecutor(GfxDynamicChunkExecutor executor)
{
    s_DynamicChunkExecutor = executor;
}

// Ids inside the command range that are refused before the table is asked. An id given to a new
// operation must be taken off this list, or its command is reported instead of run.
bool IsUnassignedGfxCommand(uint32_t id)
{
    switch (id)
    {
        case 10050: case 10130: case 10138: case 10139: case 10140: case 10141: case 10142: case 10143: case 10144: case 10145:
        case 10146: case 10152: case 10153: case 10154: case 10155: case 10156: case 10157: case 10158: case 10159: case 10160:
        case 10161: case 10193:
            return true;
        default:
            return false;
    }
}

bool GfxCommandHasCase(uint32_t id)
{
    // The range test also guards the table index below: an id under kGfxCommandFirst would wrap to
    // a huge unsigned index.
    if (id < kGfxCommandFirst || id > kGfxCommandLast || IsUnassignedGfxCommand(id))
        return false;
    return IsStreamCommand(id) || CommandTable()[id - kGfxCommandFirst] != nullptr;
}

namespace
{
// Gathered copies of the commands being run on this thread, innermost last.
thread_local std::vector<std::unique_ptr<uint8_t[]>> t_CommandScratch;
}

// The block lives until the command that asked for it ends. Further requests may move the vector's
// elements but not the blocks they own, so earlier addresses stay good.
void* GfxCommandScratch(uint32_t bytes)
{
    // Aligned as operator new[] aligns, enough for any copied value.
    t_CommandScratch.emplace_back(new uint8_t[bytes]);
    return t_CommandScratch.back().get();
}

// Runs one command and returns true when it ends its stream. Callers loop on that result. It is
// entered again from inside a command when a display list or nested stream runs.
bool ExecuteGfxCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream)
{
    // A display list runs inside a command: only this command's copies go.
    struct ScratchScope
    {
        // If the outer command holds two blocks and an inner one adds three, the inner mark is 2,
        // and its end cuts the list back to those two.
        size_t mark = t_CommandScratch.size();
        ~ScratchScope() { t_CommandScratch.resize(mark); }
    } scratch;
    const uint32_t id = ReadStreamValue<uint32_t>(stream);
    bool done = false;
    if (!GfxCommandHasCase(id))
        worker.ReportUnhandledCommand((int32_t)id, stream);
    else if (IsStreamCommand(id))
    {
        // Relies on the dynamic chunk ids being consecutive, with the upload first and the release
        // last.
        if (id >= kGfxCmdDynamicChunkUpload && id <= kGfxCmdDynamicRelease)
        {
            if (s_DynamicChunkExecutor != nullptr)
                s_DynamicChunkExecutor(id, worker, stream);
            else
                worker.ReportUnhandledCommand((int32_t)id, stream);
        }
        else
            done = ExecuteStreamCommand(id, worker, stream);
    }
    else
        CommandTable()[id - kGfxCommandFirst](worker, stream);
    // Set after the run, so an error raised during dispatch still names the command before. When a
    // list has run inside, this replaces the id of its last command with the outer one.
    worker.SetLastCommand((int32_t)id);
    return done;
}
