// The threaded device's client on the main thread, in this order:
//   helpers and the state-key orderings
//   construction and destruction, the real device, back-buffer proxies
//   the writer: commands, values, data blocks, the worker's signal
//   the generic operation (RecordOrForward) and the table of overrides
//   hand-written bodies by operation number: clears, state objects, matrices,
//     viewport and scissor, shader parameters and programs, buffers, render
//     targets, texture uploads and sub-images, frames and presents, a lost
//     device, render-thread callbacks and re-initialisation, CPU fences,
//     thread ownership, frame timing and statistics, native pointers,
//     readbacks, compute programs, render passes and render-target setups
//   display-list recording, shut-down, creation (MakeGfxDeviceClient)

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuRecordingPool.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// The render-target record travels whole.
static_assert(sizeof(RenderTargetSetup) == 112, "the render-target setup is 112 bytes");
// BeginRenderPass writes each attachment into the stream byte for byte, so the render thread must
// read back a record of exactly this size; a new field has to be matched on both sides.
static_assert(sizeof(RenderPassAttachment) == 40, "a render-pass attachment is 40 bytes");

namespace
{
// Flushed at once, so the line is out even if the process stops during the device creation that
// follows it.
void ConsoleLine(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Orders two records by their raw bytes, which is all a map key needs; the order has no numeric
// meaning. On a little-endian machine a field holding 256 (bytes 00 01) sorts before one holding 1
// (bytes 01 00). Padding bytes would take part too, so a record with padding needs its own
// comparison, as RasterKeyLess has.
template<typename T>
bool LessByBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) < 0;
}

// The stream object is built by hand in labelled memory aligned to 64 bytes, so it must go through
// DeleteStream and never through a plain delete.
ThreadedStreamBuffer* NewStream(ThreadedStreamBuffer::Mode mode, uint32_t size)
{
    void* memory = AllocateWithLabel(sizeof(ThreadedStreamBuffer), kMemGfxThread, 64);
    return new (memory) ThreadedStreamBuffer(mode, size, kMemGfxDevice);
}

// Null is accepted because a client without a render thread has no ring in context 0. The label
// must be the one NewStream allocated with.
void DeleteStream(ThreadedStreamBuffer* stream)
{
    if (stream == nullptr)
        return;
    stream->~ThreadedStreamBuffer();
    FreeWithLabel(stream, kMemGfxThread);
}
} // namespace

bool GfxDeviceClient::BlendKeyLess::operator()(const GfxBlendState& a, const GfxBlendState& b) const { return LessByBytes(a, b); }
bool GfxDeviceClient::DepthKeyLess::operator()(const GfxDepthState& a, const GfxDepthState& b) const { return LessByBytes(a, b); }
bool GfxDeviceClient::StencilKeyLess::operator()(const GfxStencilState& a, const GfxStencilState& b) const { return LessByBytes(a, b); }
bool GfxDeviceClient::RasterKeyLess::operator()(const GfxRasterState& a, const GfxRasterState& b) const
{
    // Field by field: the record has padding whose bytes mean nothing.
    if (a.cullMode != b.cullMode)
        return a.cullMode < b.cullMode;
    if (a.depthBias != b.depthBias)
        return a.depthBias < b.depthBias;
    // The float is compared by its bits, not its value: a NaN would break the strict ordering the
    // map relies on. As a consequence 0.0 and -0.0 are two different keys and get two state
    // records.
    uint32_t sa, sb;
    std::memcpy(&sa, &a.slopeScaledDepthBias, 4);
    std::memcpy(&sb, &b.slopeScaledDepthBias, 4);
    if (sa != sb)
        return sa < sb;
    return a.depthClip < b.depthClip;
}

// Construction and destruction.

GfxDeviceClient::GfxDeviceClient(GfxDeviceRenderer renderer, MemLabelId label, uint32_t flags, uint32_t ringSize)
    : GfxThreadableDevice(renderer, label),
      m_Threaded(GetGfxThreadingMode() != kGfxThreadingModeNonThreaded),
      m_Serialize(m_Threaded),
      m_ExternalWorker((flags & 1) != 0),
      m_CurrentContext(&m_ContextStack[0])
{
    // The client's own copy of the render state gets its starting values before anything can be
    // recorded; MarkStateDirty follows the direct writes to it, as it does in the setters further
    // down.
    RenderState().renderTargetFace = -1;
    RenderState().renderTargetMip = 0;
    RenderState().renderTargetSlice = 0;
    MarkStateDirty();
    if (m_Threaded)
        m_ContextStack[0].commandQueue = NewStream(ThreadedStreamBuffer::kModeThreaded, ringSize);
    // Level 1 of the context stack is where a display list records. Its stream grows instead of
    // wrapping and exists without a render thread too, since lists can be recorded in either mode.
    m_ContextStack[1].commandQueue = NewStream(ThreadedStreamBuffer::kModeGrowable, 0);
    // Without a render thread this is null, so outside a recording nothing may be written to the
    // current queue. That is why the bodies test m_Serialize or m_Threaded before they write a
    // command.
    m_CurrentQueue = m_ContextStack[0].commandQueue;
    if (m_ContextStack[0].commandQueue != nullptr && !m_ExternalWorker)
        m_ContextStack[0].commandQueue->SetWriterWaitNotice(&GfxMainThreadWaitNotice);
    // The client's own built-in reset, as InvalidateState does it.
    Matrix4x4f identity;
    // The calls are qualified with the base class on purpose: the client's own overrides would go
    // on to record or forward the matrix, and at this point there is neither a worker nor a real
    // device.
    identity.SetIdentity();
    GfxDevice::SetWorldMatrix(identity);
    GfxDevice::SetViewMatrix(identity);
    GfxDevice::SetProjectionMatrix(identity);
    // The worker object is made without a render thread as well, then with a null queue;
    // MakeGfxDeviceClient hands it the real device in both modes. A client told to use an external
    // worker neither creates nor frees one.
    if (!m_ExternalWorker)
    {
        void* memory = AllocateWithLabel(sizeof(GfxDeviceWorker), kMemGfxThread, alignof(GfxDeviceWorker));
        m_Worker = new (memory) GfxDeviceWorker(m_CurrentQueue);
    }
    // The two proxies live as long as the client, so callers may keep their addresses. Their real
    // surfaces stay null until RefreshBackBufferProxies runs for the first time.
    m_BackBufferColorProxy = NewSurfaceRecord(true, true, kMemGfxDevice);
    m_BackBufferDepthProxy = NewSurfaceRecord(false, true, kMemGfxDevice);
}

// Tears down in dependency order: the render thread is stopped and has answered, then the worker
// goes, and after it the streams it was reading from. Freeing a stream earlier would pull the
// memory from under a running reader.
GfxDeviceClient::~GfxDeviceClient()
{
    // The handshake needs a thread that will answer; without one the wait would never end. After
    // EndThreadedRendering m_Threaded is false and this step is skipped, as the thread has already
    // been stopped there.
    if (m_Threaded && !m_ExternalWorker && m_RealDevice != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        WriteCommand(kGfxCmdStopAndAnswer);
        SubmitCommands();
        WaitForWorkerSignal();
    }
    if (m_Worker != nullptr && !m_ExternalWorker)
    {
        m_Worker->~GfxDeviceWorker();
        FreeWithLabel(m_Worker, kMemGfxThread);
    }
    m_Worker = nullptr;
    DeleteStream(m_ContextStack[0].commandQueue);
    DeleteStream(m_ContextStack[1].commandQueue);
    // The caches own the records that the Create...State bodies handed out, so every such handle
    // becomes invalid here.
    for (auto& entry : m_BlendStateCache)
        delete entry.second;
    for (auto& entry : m_DepthStateCache)
        delete entry.second;
    for (auto& entry : m_StencilStateCache)
        delete entry.second;
    for (auto& entry : m_RasterStateCache)
        delete entry.second;
    // A block is left over only for a buffer whose BeginBufferWrite was not followed by
    // EndBufferWrite or DeleteBuffer.
    for (auto& entry : m_Buffers)
        if (entry.second.block != nullptr)
            FreeWithLabel(entry.second.block, kMemGfxThread);
    FreeWithLabel(m_BackBufferColorProxy, kMemGfxDevice);
    FreeWithLabel(m_BackBufferDepthProxy, kMemGfxDevice);
}

// Makes a zeroed client record, so its real surface is null, its size 0 and its content untracked
// until someone fills them in. The caller picks the memory label and must free with the same one:
// kMemGfxThread for surfaces from AllocRenderSurface, kMemGfxDevice for the back-buffer proxies.
ClientRenderSurface* GfxDeviceClient::NewSurfaceRecord(bool color, bool backBuffer, MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(ClientRenderSurface), label, 16);
    std::memset(memory, 0, sizeof(ClientRenderSurface));
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(memory);
    surface->samples = 1;
    surface->mipCount = 1;
    surface->dim = 2;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = backBuffer ? 1 : 0;
    return surface;
}

// Connects the client to the device behind it and copies what the client answers by itself:
// threadable flag, auxiliary mode, state version and back-buffer surfaces. It has to run before
// InstallThreadedDynamicVBO, which does nothing without a real device.
void GfxDeviceClient::SetRealDevice(GfxDevice* real)
{
    m_RealDevice = real;
    // Callers prepare parameter values for the client exactly when the real
    // device takes them.
    SetThreadable(real != nullptr && real->IsThreadable());
    if (real == nullptr)
    {
        GfxDevice::SetAuxiliaryMode(1);
        m_StateVersion = 0;
        return;
    }
    // The base version stores the mode in the client alone. The client's override would record it
    // for the real device, which is where the value has just come from.
    GfxDevice::SetAuxiliaryMode(real->GetAuxiliaryMode());
    m_StateVersion = real->GetStateVersion();
    RefreshBackBufferProxies();
}

// The dynamic buffer is given the serialize flag and the queue as they stand at this moment, so
// this belongs after construction and outside a display-list recording; MakeGfxDeviceClient calls
// it before the render thread starts.
void GfxDeviceClient::InstallThreadedDynamicVBO()
{
    if (m_RealDevice == nullptr)
        return;
    SetGfxDynamicChunkExecutor(&ExecuteThreadedDynamicChunkCommand);
    InstallDynamicVBO(new ThreadedDynamicVBO(*this, *m_RealDevice, m_Serialize, m_CurrentQueue));
}

// The proxies keep their addresses and only the real surfaces behind them change, so code holding
// a back-buffer proxy needs no notice. When a change is recorded instead, as in
// ReinitializeDeviceState and SetDisplayTarget, the proxies travel with the command.
void GfxDeviceClient::RefreshBackBufferProxies()
{
    if (m_RealDevice == nullptr)
        return;
    m_BackBufferColorProxy->realSurface = m_RealDevice->GetBackBufferColorSurface();
    m_BackBufferDepthProxy->realSurface = m_RealDevice->GetBackBufferDepthSurface();
}

// The result is the client's record, not a surface the real device knows. It must pass through
// RealSurfaceOf or LinkRealSurface before a real device gets it.
RenderSurfaceBase* GfxDeviceClient::GetBackBufferColorSurface()
{
    return m_BackBufferColorProxy;
}

RenderSurfaceBase* GfxDeviceClient::GetBackBufferDepthSurface()
{
    return m_BackBufferDepthProxy;
}

// The writer.

void GfxDeviceClient::WriteCommand(uint32_t id)
{
    // The id goes to whichever queue is current, the ring or the display list being recorded. It
    // need not reach the render thread before the next SubmitCommands.
    WriteStreamValue(*m_CurrentQueue, id);
}

// The reader must ask for the same types in the same order, as alignment is part of the format:
// after a 4-byte id at offset 0 a pointer starts at offset 8, while a 32-bit value starts at
// offset 4.
template<typename T>
void GfxDeviceClient::WriteValue(const T& value)
{
    WriteStreamValue(*m_CurrentQueue, value);
}

// Publishes everything written to the current queue so far, including commands that earlier bodies
// left without a submit of their own.
void GfxDeviceClient::SubmitCommands()
{
    m_CurrentQueue->WriteSubmitData();
}

// Sends a block in one of three forms: its address, its bytes inline, or chunks for a block over
// half the ring. With the 0x800000-byte ring, 4194304 bytes still go inline and one byte more is
// chunked. A display list's growable stream takes every size inline. Each form ends with a submit,
// so callers need none.
void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool byPointer)
{
    ThreadedStreamBuffer& stream = *m_CurrentQueue;
    // With the address form nothing is copied: the caller's memory has to stay valid and unchanged
    // until the render thread has read it.
    if (byPointer)
    {
        WriteStreamValue(stream, data);
        stream.WriteSubmitData();
        return;
    }
    const bool ring = stream.GetMode() == ThreadedStreamBuffer::kModeThreaded;
    if (!ring || size <= stream.GetBufferSize() / 2)
    {
        // The command's header is published before the block is reserved, so the render thread can
        // already work up to it while a large reservation waits for room in the ring.
        stream.WriteSubmitData();
        WriteStreamBytes(stream, data, size);
        stream.WriteSubmitData();
        return;
    }
    // The stream writes the size, then the chunks.
    stream.WriteStreamingData(data, size, true, 4, kGfxStreamChunkSize);
    stream.WriteSubmitData();
}

// Each wait consumes one answer of the render thread, so it must be paired with exactly one
// command that answers, and that command must have been submitted first; otherwise both sides wait
// for each other.
void GfxDeviceClient::WaitForWorkerSignal()
{
    m_Worker->WaitForSignal();
}

// The two flags differ in two situations. While this thread owns the real device, m_Threaded is
// true but m_Serialize false, so 'S' operations call the device directly and 'T' ones still go to
// the ring. While a list records without a render thread it is the other way round. Any other
// letter means the operation is not recorded.
bool GfxDeviceClient::Tested(char flag) const
{
    switch (flag)
    {
        case 'S': return m_Serialize;
        case 'T': return m_Threaded;
        case 'E': return m_Serialize || m_Threaded;
        default: return false;
    }
}

// The generic operation: its arguments written in order when the tested
// flag is set, else the real device called with them.
template<int No, typename... A>
typename GfxOpInfo<No>::Result GfxDeviceClient::RecordOrForward(A&&... arguments)
{
    using Info = GfxOpInfo<No>;
    using Result = typename Info::Result;
    using Params = typename GfxMemberSignature<std::remove_const_t<decltype(Info::kMember)>>::Params;
    // The arguments are matched to the declared parameters by position, so a wrong number has to
    // stop the build instead of shifting what the render thread reads.
    static_assert(sizeof...(A) == std::tuple_size_v<Params>);
    // The group and id are compile-time facts of the operation; only the tested flag can change
    // from call to call. An operation that always calls the real device, or that the client
    // answers itself, never enters the stream, nor does one with id 0.
    const bool record = Info::kGroup != kGfxClientCallsReal && Info::kGroup != kGfxClientAnswersOwn && Info::kCommand != 0 &&
                        Tested(Info::kTested);
    if (!record)
    {
        // Before the real device is set, or when there is none, the caller gets a zero answer
        // rather than a call through null.
        if (m_RealDevice == nullptr)
            return GfxZeroAnswer<Result>();
        // ForDevice swaps a client record for its real surface only where the parameter itself is
        // a surface pointer. A surface inside a struct passes unchanged, so operations with such
        // structs need a body of their own, as BeginRenderPass and InvokePluginExtensionEvent
        // have.
        return [&]<size_t... I>(std::index_sequence<I...>) -> Result {
            return (m_RealDevice->*Info::kMember)(GfxStreamArg<std::tuple_element_t<I, Params>>::ForDevice(arguments)...);
        }(std::index_sequence_for<A...>{});
    }
    if constexpr (Info::kMarksFailed)
        MarkRecordFailed();
    // What tests the threaded flag goes to the ring even while a list records.
    struct QueueScope
    {
        // Holds the queue by reference and puts the saved one back on every way out, the early
        // returns of the waiting branch included. The restore runs after the submit and the wait,
        // so both still act on the queue the command was written to.
        ThreadedStreamBuffer*& current;
        ThreadedStreamBuffer* saved;
        ~QueueScope() { current = saved; }
    } scope{m_CurrentQueue, m_CurrentQueue};
    if constexpr (Info::kTested == 'T')
        m_CurrentQueue = m_ContextStack[0].commandQueue;
    WriteCommand(Info::kCommand);
    constexpr bool byteBool = IsByteBoolCommand(Info::kCommand);
    // The comma folds run from left to right, so the parameters enter the stream in declared
    // order. Take four copied parameters 0 to 3 of which only number 2 is too big for the ring:
    // lastStreamed is 2, so 0 and 1 are marked to be gathered and 3 is not.
    [&]<size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] const auto all = std::forward_as_tuple(arguments...);
        // The last parameter whose copy streams; the copies before it that
        // sit in the ring are marked to be gathered.
        [[maybe_unused]] int lastStreamed = -1;
        ((lastStreamed = CopiedArgStreams<No, I, Params>(*m_CurrentQueue, all) ? (int)I : lastStreamed), ...);
        (WriteOperationArg<No, I, Params>(*m_CurrentQueue, all, byteBool, (int)I < lastStreamed), ...);
    }(std::index_sequence_for<A...>{});
    // A waiting operation ends with the address of its answer cell; a
    // command kept in a display list gets none, and nobody waits for it.
    if constexpr (Info::kWaits)
    {
        using Cell = std::conditional_t<std::is_void_v<Result>, uint8_t, Result>;
        // The cell lives on this stack and the render thread writes into it through its address,
        // so the function must not return before the signal. For a void operation it is a single
        // unused byte.
        Cell cell{};
        // A command in a display list may be replayed long after this call has returned, when the
        // cell's address would point at dead stack. It gets null instead, and the caller receives
        // the zeroed cell.
        const bool waits = m_CurrentQueue == m_ContextStack[0].commandQueue;
        WriteStreamValue(*m_CurrentQueue, waits ? static_cast<void*>(&cell) : nullptr);
        SubmitCommands();
        if (waits)
            WaitForWorkerSignal();
        if constexpr (!std::is_void_v<Result>)
            return cell;
        else
            return;
    }
    else
    {
        // An operation that is not published stays in the queue until some later submit, which
        // saves a submit per small state change. Whatever it would have returned is replaced by a
        // zero answer.
        if constexpr (Info::kPublished)
            SubmitCommands();
        return GfxZeroAnswer<Result>();
    }
}

// Every operation the client overrides: its hand-written body when it has
// one (an exact overload of Body), else the generic one.
#define VZ_CLIENT_EXPAND(...) __VA_ARGS__
// Operations that keep the base behaviour expand to nothing, so the client inherits the base
// class's version.
#define VZ_CLIENT_DEFINE_KeepsBase(no, result, name, params, args)
// The tag type carries the operation number, so overload resolution picks a hand-written Body
// taking exactly that tag where there is one and the generic one otherwise.
#define VZ_CLIENT_DEFINE_CallsReal(no, result, name, params, args) \
    result GfxDeviceClient::name params { return Body(GfxOpTag<no>{} VZ_CLIENT_COMMA_ARGS args); }
// Adds the comma after the tag only when there are arguments: (rect) turns into Body(tag, rect),
// while () leaves Body(tag) without a dangling comma.
#define VZ_CLIENT_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// The remaining groups share one definition, because what sets them apart, the flag tested and
// whether to publish, is decided inside RecordOrForward from the operation's columns.
#define VZ_CLIENT_DEFINE_AnswersOwn VZ_CLIENT_DEFINE_CallsReal
#define VZ_CLIENT_DEFINE_RecordsSerialized VZ_CLIENT_DEFINE_CallsReal
#define VZ_CLIENT_DEFINE_PublishesSerialized VZ_CLIENT_DEFINE_CallsReal
#define VZ_CLIENT_DEFINE_RecordsThreaded VZ_CLIENT_DEFINE_CallsReal
#define VZ_CLIENT_DEFINE_RecordsEither VZ_CLIENT_DEFINE_CallsReal
#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, ...) VZ_CLIENT_DEFINE_##group(no, result, name, params, args)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION

// Hand-written bodies, by operation (GfxDeviceClientBodies.inc lists them).

void GfxDeviceClient::Body(GfxOpTag<kGfxOpInvalidateState>)
{
    // The client's own copy is reset first, with the same identity matrices as in the constructor,
    // so its getters agree with the real device once that has run the recorded reset.
    GfxDevice::InvalidateState();
    Matrix4x4f identity;
    identity.SetIdentity();
    GfxDevice::SetWorldMatrix(identity);
    GfxDevice::SetViewMatrix(identity);
    GfxDevice::SetProjectionMatrix(identity);
    RecordOrForward<kGfxOpInvalidateState>();
}

int32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetApiContextLevel>)
{
    return m_RealDevice != nullptr ? m_RealDevice->GetApiContextLevel() : 0;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetAuxiliaryMode>, int32_t mode)
{
    GfxDevice::SetAuxiliaryMode(mode);
    RecordOrForward<kGfxOpSetAuxiliaryMode>(mode);
}

// Besides recording the clear, notes on the client's records which bound surfaces now hold nothing
// but the clear.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpClear>, uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (m_SurfaceTracking)
    {
        // Bit 0 concerns the colour surfaces, and either of the next two bits the depth surface.
        // With flags 5, 5 & 1 is 1 and 5 & 6 is 4, so both kinds are marked as cleared; with flags
        // 1 the depth surface keeps its state.
        if (clearFlags & 1)
            for (RenderSurfaceBase* surface : m_ActiveColorSurfaces)
                if (surface != nullptr)
                    static_cast<ClientRenderSurface*>(surface)->contentState = 1;
        if ((clearFlags & 6) != 0 && m_ActiveDepthSurface != nullptr)
            static_cast<ClientRenderSurface*>(m_ActiveDepthSurface)->contentState = 1;
    }
    RecordOrForward<kGfxOpClear>(clearFlags, color, depth, stencil);
}

// A repeated value writes no command. The comparison is with the client's own flag, so that flag
// has to be updated here and not just on the render thread.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetInvertProjectionMatrix>, bool invert)
{
    if (invert == GetInvertProjectionFlag())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    RecordOrForward<kGfxOpSetInvertProjectionMatrix>(invert);
}

// State objects: one record per description, created once.
template<typename Cache, typename Record, typename Desc, typename Create>
Record* FindOrCreateState(Cache& cache, const Desc& description, bool serialize, GfxDeviceClient& client, uint32_t command, Create create)
{
    // Equal descriptions give the same record, so asking again costs a lookup and no command, and
    // a caller may compare handles by address.
    auto found = cache.find(description);
    if (found != cache.end())
        return found->second;
    // The record's address is the handle the engine keeps. It is valid at once, while realState
    // stays null until the real device has made the state.
    Record* record = new Record{description, nullptr};
    cache.emplace(description, record);
    if (serialize)
    {
        // Only the address of the record travels; the cache keeps the record alive until the
        // client is destroyed. A later command that uses the handle follows this one in the
        // stream, so the state exists by the time it is read.
        client.WriteCommand(command);
        client.WriteValue(record);
        client.SubmitCommands();
    }
    else
        record->realState = create(&record->description);
    return record;
}

// The pointer returned is a BlendRecord under another type, not an object of the real device. Only
// code that unpacks realState, like SetBlendState, may look behind it; the other three state kinds
// work the same way.
DeviceBlendState* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateBlendState>, const GfxBlendState* state)
{
    return reinterpret_cast<DeviceBlendState*>(FindOrCreateState<decltype(m_BlendStateCache), BlendRecord>(m_BlendStateCache, *state, m_Serialize, *this, 10008,
        [&](const GfxBlendState* d) { return m_RealDevice->CreateBlendState(d); }));
}

DeviceDepthState* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateDepthState>, const GfxDepthState* state)
{
    return reinterpret_cast<DeviceDepthState*>(FindOrCreateState<decltype(m_DepthStateCache), DepthRecord>(m_DepthStateCache, *state, m_Serialize, *this, 10009,
        [&](const GfxDepthState* d) { return m_RealDevice->CreateDepthState(d); }));
}

DeviceStencilState* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateStencilState>, const GfxStencilState* state)
{
    return reinterpret_cast<DeviceStencilState*>(FindOrCreateState<decltype(m_StencilStateCache), StencilRecord>(m_StencilStateCache, *state, m_Serialize, *this, 10010,
        [&](const GfxStencilState* d) { return m_RealDevice->CreateStencilState(d); }));
}

DeviceRasterState* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateRasterState>, const GfxRasterState* state)
{
    return reinterpret_cast<DeviceRasterState*>(FindOrCreateState<decltype(m_RasterStateCache), RasterRecord>(m_RasterStateCache, *state, m_Serialize, *this, 10011,
        [&](const GfxRasterState* d) { return m_RealDevice->CreateRasterState(d); }));
}

// While serializing, the handle itself travels and is unpacked when the command runs, since
// realState may still be null here. Otherwise it is unpacked on this thread. The handle must come
// from CreateBlendState and not be null.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetBlendState>, const DeviceBlendState* state)
{
    if (m_Serialize)
        return RecordOrForward<kGfxOpSetBlendState>(state);
    m_RealDevice->SetBlendState(reinterpret_cast<const BlendRecord*>(state)->realState);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetRasterState>, const DeviceRasterState* state)
{
    if (m_Serialize)
        return RecordOrForward<kGfxOpSetRasterState>(state);
    m_RealDevice->SetRasterState(reinterpret_cast<const RasterRecord*>(state)->realState);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetDepthState>, const DeviceDepthState* state)
{
    if (m_Serialize)
        return RecordOrForward<kGfxOpSetDepthState>(state);
    m_RealDevice->SetDepthState(reinterpret_cast<const DepthRecord*>(state)->realState);
}

// Follows SetBlendState; the reference value travels beside the handle because it is not part of
// the cached description.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetStencilState>, const DeviceStencilState* state, int32_t stencilRef)
{
    if (m_Serialize)
        return RecordOrForward<kGfxOpSetStencilState>(state, stencilRef);
    m_RealDevice->SetStencilState(reinterpret_cast<const StencilRecord*>(state)->realState, stencilRef);
}

// Writes no command: the value is kept in the base state and in the current context, so a list
// being recorded has its own. BeginRecording and EndRecording set the context's value back to 0.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetStencilReference>, uint32_t stencilRef)
{
    GfxDevice::SetStencilReference(stencilRef);
    m_CurrentContext->stencilReference = (int32_t)stencilRef;
}

// The flag is kept here as well, so GetSRGBWrite answers without waiting for the render thread.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetSRGBWrite>, bool enable)
{
    m_SRGBWrite = enable;
    RecordOrForward<kGfxOpSetSRGBWrite>(enable);
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpGetSRGBWrite>)
{
    return m_SRGBWrite;
}

// The value goes straight into the client's render state, so the state has to be marked dirty by
// hand before the command is recorded.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetUserBackfaceMode>, bool enable)
{
    RenderState().userBackfaceMode = enable;
    MarkStateDirty();
    RecordOrForward<kGfxOpSetUserBackfaceMode>(enable);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetForceCullMode>, int32_t cullMode)
{
    RenderState().forceCullMode = cullMode;
    MarkStateDirty();
    RecordOrForward<kGfxOpSetForceCullMode>(cullMode);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetWireframe>, bool wire)
{
    m_Wireframe = wire;
    RecordOrForward<kGfxOpSetWireframe>(wire);
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpGetWireframe>)
{
    return m_Wireframe;
}

// Matrices run the base body here first, so the getters answer locally.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetWorldMatrix>, const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    RecordOrForward<kGfxOpSetWorldMatrix>(matrix);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetViewMatrix>, const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    RecordOrForward<kGfxOpSetViewMatrix>(matrix);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetProjectionMatrix>, const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    RecordOrForward<kGfxOpSetProjectionMatrix>(matrix);
}

// Both sides compute the combined matrix for themselves from the matrices they were given, so the
// command needs no payload.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateViewProjectionMatrix>)
{
    GfxDevice::UpdateViewProjectionMatrix();
    RecordOrForward<kGfxOpUpdateViewProjectionMatrix>();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateStereoMatrices>, int32_t eye)
{
    GfxDevice::UpdateStereoMatrices(eye);
    RecordOrForward<kGfxOpUpdateStereoMatrices>(eye);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetStereoMatrix>, int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    GfxDevice::SetStereoMatrix(eye, kind, matrix);
    RecordOrForward<kGfxOpSetStereoMatrix>(eye, kind, matrix);
}

// An unchanged mask sends nothing; the client's copy is what it is compared with.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetStereoActiveEyes>, uint32_t eyeMask)
{
    if (eyeMask == GetStereoActiveEyes())
        return;
    GfxDevice::SetStereoActiveEyes(eyeMask);
    RecordOrForward<kGfxOpSetStereoActiveEyes>(eyeMask);
}

// Viewport and scissor: stored first, then recorded.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetViewport>, const RectInt& rect)
{
    m_Viewport = rect;
    RecordOrForward<kGfxOpSetViewport>(rect);
}

RectInt GfxDeviceClient::Body(GfxOpTag<kGfxOpGetViewport>)
{
    return m_Viewport;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetScissorRect>, const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    RecordOrForward<kGfxOpSetScissorRect>(m_ScissorRect);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDisableScissor>)
{
    // Only the on/off state changes. The rectangle is kept, so GetScissorRect still gives the last
    // one set while scissoring is off.
    m_ScissorState = 0;
    RecordOrForward<kGfxOpDisableScissor>();
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpIsScissorEnabled>)
{
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::Body(GfxOpTag<kGfxOpGetScissorRect>)
{
    return m_ScissorRect;
}

// The bindings are copied into the stream right behind the count, so the caller's array may go
// after the call. There is no submit of its own; the command leaves with the next one. The count
// must not be negative.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetTextures>, int32_t shaderStage, int32_t count, const GfxTextureBinding* textures)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextures(shaderStage, count, textures);
    WriteCommand(10032);
    WriteValue(shaderStage);
    WriteValue(count);
    WriteStreamBytes(*m_CurrentQueue, textures, (uint32_t)(count * sizeof(GfxTextureBinding)));
}

// Recorded when either flag is set, so it goes to the stream even while this thread owns the real
// device. The sampler record is copied by value and must not be null.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetTextureSamplerParams>, TextureID texture, const GfxSamplerParams* sampler)
{
    if (!Tested('E'))
        return m_RealDevice->SetTextureSamplerParams(texture, sampler);
    WriteCommand(10034);
    WriteValue(texture);
    WriteValue(*sampler);
    SubmitCommands();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetShaderPropertySheet>, const ShaderPropertySheet* properties)
{
    // A missing or empty sheet changes nothing on the device, so no command is spent on it in
    // either mode.
    if (properties == nullptr || properties->GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetShaderPropertySheet(properties);
    WriteCommand(10035);
    WriteFlattenedSheet(*properties);
}

// Writes the size first, as the reader needs it to step over the block, then lets the sheet
// flatten itself directly into the stream without a buffer in between. A sheet of 30 bytes
// reserves 32. Flatten must write no more than GetFlattenedSize announced.
void GfxDeviceClient::WriteFlattenedSheet(const ShaderPropertySheet& properties)
{
    const uint64_t size = properties.GetFlattenedSize();
    WriteValue(size);
    uint8_t* at = m_CurrentQueue->ReserveWriteData(GfxPad4((uint32_t)size), 4);
    properties.Flatten(at);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetExtraShaderProperties>, const ShaderPropertySheet* properties)
{
    if (properties == nullptr || properties->GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetExtraShaderProperties(properties);
    // The values travel, not the sheet: callers hand in sheets of their own
    // stack or ones they refill for the next draw, which a reference count
    // cannot keep alive or unchanged until the render thread gets there.
    WriteCommand(10036);
    WriteFlattenedSheet(*properties);
}

// Needs the real program and its output data at once, so unlike most operations it blocks until
// the render thread has answered. A thread that owns the real device calls it directly, since the
// render thread could not serve the request meanwhile.
GpuProgram* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateGpuProgram>, int32_t programType, const char* source, GpuProgramCreationData* outData)
{
    if (!m_Threaded || IsRealGfxDeviceOwnerThread())
        return m_RealDevice->CreateGpuProgram(programType, source, outData);
    GpuProgram* result = nullptr;
    GfxProgramRequest* request = new GfxProgramRequest;
    request->programType = programType;
    if (source != nullptr)
    {
        // The given length wins over strlen, so a source with zero bytes inside is copied whole.
        // The zero appended afterwards ends the copy even when the original had no terminator.
        const size_t length = outData != nullptr && outData->sourceLength != 0 ? outData->sourceLength : std::strlen(source);
        request->source.assign(source, source + length);
        request->source.push_back('\0');
    }
    request->outData = outData;
    // Points at a local variable, which is valid because this call does not return before the
    // request is done.
    request->result = &result;
    // The request is queued before the command is written, so it is already there when the render
    // thread reaches the command.
    m_Worker->QueueProgramRequest(request);
    // Into the ring itself, even while a display list records.
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)kGfxCmdCreateGpuProgramQueued);
    ring.WriteSubmitData();
    // After this signal the render thread is finished with the request and with the result, so
    // both can be read and the request deleted.
    request->done.WaitForSignal();
    delete request;
    return result;
}

// The programs per stage; the stage table travels whole, then, when the
// caller prepared them (SetShadersOnRenderThread), each programmed stage's
// parameter values, copied: the caller's values are gone by the time the
// render thread binds the programs.
void GfxDeviceClient::SetShaders(GpuProgram* const* programs, const GpuProgramParameters* const* layouts, const ShaderParamData* values)
{
    DisplayListContext& context = *m_CurrentContext;
    // The table is rebuilt on every call: a stage without a program becomes inactive, and a null
    // program array switches all stages off.
    std::memset(context.shaderActive, 0, sizeof(context.shaderActive));
    for (int stage = 0; stage < kGfxShaderStageCount && programs != nullptr; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        context.shaderActive[stage] = true;
        // A program of this kind makes stages 1 and 2 count as active too, even when their own
        // entries in the array are null.
        if (programs[stage]->m_Kind == 6)
            context.shaderActive[1] = context.shaderActive[2] = true;
    }
    context.hasSetShaders = true;
    if (!m_Serialize)
    {
        if (m_RealDevice->IsThreadable())
        {
            // When no values were prepared, the device gets a table of null blocks instead of the
            // layouts, so it does not expect values that are not there.
            const void* noBlocks[kGfxShaderStageCount] = {};
            const void* const* blocks = values != nullptr ? reinterpret_cast<const void* const*>(layouts) : noBlocks;
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersOnRenderThread(programs, blocks, values);
        }
        else
            m_RealDevice->SetShadersMainThread(programs, layouts);
        m_RealDevice->ClearMatricesChangedFlags();
        return;
    }
    // The order is: id, one program per stage, one layout per stage, a word telling whether values
    // follow, then a size and the bytes for each programmed stage. The two tables have a fixed
    // length, so null entries are written as well.
    WriteCommand(10037);
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
        WriteValue(programs != nullptr ? programs[stage] : nullptr);
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
        WriteValue(layouts != nullptr ? layouts[stage] : nullptr);
    WriteValue((uint32_t)(values != nullptr ? 1 : 0));
    const bool recording = IsRecordingDisplayList();
    for (int stage = 0; stage < kGfxShaderStageCount && values != nullptr; ++stage)
    {
        // A stage without a program writes nothing here, not even a zero size. The reader has to
        // skip the same stages by looking at the program table.
        if (programs == nullptr || programs[stage] == nullptr)
            continue;
        const dynamic_array<uint8_t>& bytes = values->values[stage];
        // The size must be written before the patch point is noted. The stream then stands at a
        // multiple of 4, where the bytes begin without any gap, so GetCurrentSize is exactly the
        // block's offset in the list.
        WriteValue((uint32_t)bytes.size());
        // In a recording the values that came from outside the material are
        // patch points: each call of the list brings them anew.
        if (recording)
            context.patchInfo.AddPreparedBlock(m_CurrentQueue->GetCurrentSize(), bytes.data(), bytes.size(), values->patches[stage]);
        WriteStreamBytes(*m_CurrentQueue, bytes.data(), (uint32_t)bytes.size());
    }
    // A texture no sheet held would be bound as whatever the list recorded.
    if (recording && values != nullptr && values->unresolvedTexture)
        context.recordFailed = true;
    SubmitCommands();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetShadersMainThread>, GpuProgram* const* programs, const GpuProgramParameters* const* parameters)
{
    SetShaders(programs, parameters, nullptr);
}

// Despite the name, this runs on the calling thread when called on the client, and records. The
// blocks must be GpuProgramParameters pointers and the property data a ShaderParamData or null, as
// both are only cast.
void GfxDeviceClient::SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData)
{
    SetShaders(programs, reinterpret_cast<const GpuProgramParameters* const*>(parameterBlocks), static_cast<const ShaderParamData*>(propertyData));
}

// Answers from the current context. A recording starts with a copy of the outer table, so inside a
// list this holds the outer programs until the list sets its own.
bool GfxDeviceClient::Body(GfxOpTag<kGfxOpIsShaderActive>, int32_t shaderStage)
{
    return shaderStage >= 0 && shaderStage < kGfxShaderStageCount && m_CurrentContext->shaderActive[shaderStage];
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateConstantBuffer>, uint32_t bufferId, const void* data, int32_t size)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateConstantBuffer(bufferId, data, size);
    WriteCommand(10039);
    const uint64_t id = bufferId;
    // Null data is sent as size 0, with no block after it, so the reader can tell from the size
    // alone whether bytes follow.
    const uint64_t n = data != nullptr ? (uint64_t)size : 0;
    WriteValue(id);
    WriteValue(n);
    if (n > 0)
        WriteBufferData(data, (uint32_t)n, false);
    else
        SubmitCommands();
}

// Buffers: created at once on the real device; the client keeps their size
// and the open write.
GfxBuffer* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateBuffer>, const GfxBufferDesc* desc)
{
    if (m_RealDevice == nullptr)
        return nullptr;
    GfxBuffer* buffer = m_RealDevice->CreateBuffer(desc);
    if (buffer != nullptr)
        m_Buffers[buffer] = BufferStaging{uint32_t(desc->size), nullptr, 0, 0};  // the real devices refuse larger
    return buffer;
}

// Scratch buffers too, so a whole-buffer map stages all of it.
GfxBuffer* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateScratchBuffer>, GfxScratchBufferHandle** outHandle, uint32_t size, int32_t target, uint32_t flags)
{
    // Cleared first, so the caller finds a null handle instead of an old value when there is no
    // real device to fill it in.
    if (outHandle != nullptr)
        *outHandle = nullptr;
    if (m_RealDevice == nullptr)
        return nullptr;
    GfxBuffer* buffer = m_RealDevice->CreateScratchBuffer(outHandle, size, target, flags);
    if (buffer != nullptr)
        m_Buffers[buffer] = BufferStaging{size, nullptr, 0, 0};
    return buffer;
}

// A preparation gives the buffer its size anew; writes are checked against it.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpPrepareScratchBuffer>, GfxScratchBufferHandle* handle, GfxBuffer* buffer, uint32_t size)
{
    if (m_RealDevice == nullptr)
        return;
    m_RealDevice->PrepareScratchBuffer(handle, buffer, size);
    const auto found = m_Buffers.find(buffer);
    if (found != m_Buffers.end())
        found->second.size = size;
}

// The caller gives no size; it comes from the table entry made when the buffer was created.
// Non-null data must therefore cover the whole buffer. A buffer not in the table counts as size 0.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateBuffer>, GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data, flags);
    const auto found = m_Buffers.find(buffer);
    const uint32_t size = found != m_Buffers.end() ? found->second.size : 0;
    WriteCommand(10124);
    WriteValue(buffer);
    // Written in the one-byte form because this command is among those IsByteBoolCommand names;
    // the word form would not match the documented stream format.
    WriteStreamBool(*m_CurrentQueue, data != nullptr, true);
    WriteValue(flags);
    WriteValue(size);
    // With bit 0 of the flags set, the address travels instead of the bytes, and the caller has to
    // keep the data until the render thread has used it.
    if (data != nullptr)
        WriteBufferData(data, size, (flags & 1) != 0);
    else
        SubmitCommands();
}

// The table takes the new size at once, not when the render thread gets there, so later calls on
// this thread already send and stage the new amount.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateBufferReallocate>, GfxBuffer* buffer, const void* data, uint32_t newSize)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferReallocate(buffer, data, newSize);
    auto found = m_Buffers.find(buffer);
    if (found != m_Buffers.end())
        found->second.size = newSize;
    WriteCommand(10126);
    WriteValue(buffer);
    WriteValue(newSize);
    const uint32_t hasData = data != nullptr ? 1 : 0;
    WriteValue(hasData);
    if (data != nullptr)
        WriteBufferData(data, newSize, false);
    else
        SubmitCommands();
}

// Sends scattered ranges as one copied block, so neither the range array nor the sources need to
// outlive the call.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateBufferRanges>, GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t rangeCount, uint32_t firstByte, uint32_t lastByte)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferRanges(buffer, ranges, rangeCount, firstByte, lastByte);
    WriteCommand(10128);
    WriteValue(buffer);
    const uint32_t flags = 0;
    WriteValue(flags);
    WriteValue(rangeCount);
    const uint64_t first = firstByte, last = lastByte;
    WriteValue(first);
    WriteValue(last);
    // Without ranges the command ends after the two byte limits: no total and no block follow, and
    // the reader must stop there as well.
    if (rangeCount <= 0)
        return SubmitCommands();
    // One block: the (offset, size) pairs, then every range's bytes.
    uint64_t total = (uint64_t)rangeCount * 8;
    // Two ranges of 16 and 4 bytes make 2 * 8 + 16 + 4 = 36 bytes: the pairs sit at 0 and 8, the
    // first range's bytes at 16 and the second's at 32. The sum is kept in 64 bits so that adding
    // up the sizes cannot wrap.
    for (int32_t i = 0; i < rangeCount; ++i)
        total += ranges[i].size;
    std::vector<uint8_t> block((size_t)total);
    uint8_t* bytes = block.data() + (size_t)rangeCount * 8;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        std::memcpy(block.data() + i * 8, &ranges[i].offset, 4);
        std::memcpy(block.data() + i * 8 + 4, &ranges[i].size, 4);
        std::memcpy(bytes, ranges[i].source, ranges[i].size);
        bytes += ranges[i].size;
    }
    WriteValue(total);
    WriteBufferData(block.data(), (uint32_t)total, false);
}

// While serializing, the caller writes into a block of the client's own and not into the real
// buffer, which the render thread may be using. The pointer is good until EndBufferWrite,
// DeleteBuffer or another BeginBufferWrite on the same buffer.
void* GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginBufferWrite>, GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    BufferStaging& staging = m_Buffers[buffer];
    // Offset 0 with size 0 stands for the whole buffer, using the size the table holds. Any other
    // offset with size 0 stays an empty write.
    if (offset == 0 && size == 0)
        size = staging.size;
    // Opening a second write drops the first one with whatever was written to it.
    if (staging.block != nullptr)
        FreeWithLabel(staging.block, kMemGfxThread);
    // At least one byte is asked for, so an empty write also gets a block of its own.
    staging.block = AllocateWithLabel(size > 0 ? size : 1, kMemGfxThread, 32);
    staging.offset = offset;
    staging.writeSize = size;
    return staging.block;
}

// Sends the first bytesWritten bytes of the staged block to the offset given at the start, then
// closes the write. bytesWritten must not exceed the size the write was opened with. Zero discards
// the write without a command.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpEndBufferWrite>, GfxBuffer* buffer, uint32_t bytesWritten)
{
    if (!m_Serialize)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    BufferStaging& staging = m_Buffers[buffer];
    if (bytesWritten != 0 && staging.block != nullptr)
    {
        WriteCommand(10127);
        WriteValue(buffer);
        WriteValue(staging.offset);
        const uint64_t n = bytesWritten;
        WriteValue(n);
        WriteValue(staging.size);
        // The bytes are copied into the stream here, which is why the block can be freed right
        // after.
        WriteBufferData(staging.block, bytesWritten, false);
    }
    if (staging.block != nullptr)
        FreeWithLabel(staging.block, kMemGfxThread);
    staging.block = nullptr;
    staging.offset = 0;
    staging.writeSize = 0;
}

// The table entry goes together with any open write, so a later buffer that happens to get the
// same address does not inherit the old size.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpDeleteBuffer>, GfxBuffer* buffer)
{
    auto found = m_Buffers.find(buffer);
    if (found != m_Buffers.end())
    {
        if (found->second.block != nullptr)
            FreeWithLabel(found->second.block, kMemGfxThread);
        m_Buffers.erase(found);
    }
    RecordOrForward<kGfxOpDeleteBuffer>(buffer);
}

// Writes the fixed fields and both counts first, then every stream and range by value, so the
// reader knows how many records follow and the caller's arrays may go. Each record is placed at
// its own alignment, so the reader must take them one by one too.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpDrawBuffers>, GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
    const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    if (!m_Threaded)
        return m_RealDevice->DrawBuffers(indexBuffer, topology, streams, streamCount, ranges, rangeCount, declaration);
    // Draws go to the ring even while a display list records.
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)10131);
    WriteStreamValue(ring, indexBuffer);
    WriteStreamValue(ring, topology);
    WriteStreamValue(ring, streamCount);
    WriteStreamValue(ring, rangeCount);
    WriteStreamValue(ring, declaration);
    for (int32_t i = 0; i < streamCount; ++i)
        WriteStreamValue(ring, streams[i]);
    for (int32_t i = 0; i < rangeCount; ++i)
        WriteStreamValue(ring, ranges[i]);
    ring.WriteSubmitData();
}

// Hands the fence to the render thread without waiting, and marks the caller's copy as dealt with.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpSyncGeometryJob>, int32_t* fence)
{
    if (fence == nullptr)
        return;
    int32_t value;
    std::memcpy(&value, fence, 4);
    // These two values mean there is nothing left to sync; they are also the two results of the
    // marking below.
    if (value == -1 || value == 0x7FFFFFFF)
        return;
    if (!m_Threaded)
        return m_RealDevice->SyncGeometryJob(fence);
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)10045);
    WriteStreamValue(ring, value);
    // Setting all bits but the sign turns 5 into 0x7FFFFFFF and -2 into -1. Either result is
    // caught by the early return, so a second sync of the same fence writes no command.
    value |= 0x7FFFFFFF;
    std::memcpy(fence, &value, 4);
}

// Dynamic batching: the render thread fills the batch later than the call,
// when the mesh's vertices and indices may be gone. So each mesh is
// transformed here into a copy of the batch's layout, and the render thread
// only places the copied vertices.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginDynamicBatching>, const GfxDynamicBatchSetup* setup)
{
    // Remembered for the DynamicBatchMesh calls that follow, which lay out their copies with it,
    // so a batch must be begun before its meshes are added. Without a setup it is 0 and no
    // vertices are transformed.
    m_DynamicBatchStride = setup != nullptr ? setup->stride : 0;
    RecordOrForward<kGfxOpBeginDynamicBatching>(setup);
}

namespace
{
// Takes the place of a mesh's own transform when the batch is filled later. The matrix has already
// been applied, so applying it again would move the vertices twice; only a copy is left to do. For
// 4 vertices of 24 bytes it copies 96 bytes.
void PlaceTransformedVertices(uint8_t* destination, const Matrix4x4f&, uint32_t vertexCount, const uint8_t* source, uint32_t sourceStride,
                              const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    std::memcpy(destination, source, (size_t)vertexCount * sourceStride);
}
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDynamicBatchMesh>, const GfxDynamicBatchMesh* mesh)
{
    if (!Tested('T') || mesh == nullptr)
        return RecordOrForward<kGfxOpDynamicBatchMesh>(mesh);
    // Works on a copy, so the caller's record keeps its transform, sources and strides.
    GfxDynamicBatchMesh copy = *mesh;
    std::vector<uint8_t> vertices;
    copy.vertices = nullptr;
    // The copied vertices have the batch's layout, so the batch's stride becomes the source
    // stride. The stream writer also takes the byte count from it, as vertexCount times
    // sourceStride.
    copy.sourceStride = m_DynamicBatchStride;
    copy.extraSource = nullptr;
    copy.extraStride = 0;
    copy.extraBytes = 0;
    // If any part needed for the transform is missing, the vertices stay null and the mesh is
    // recorded without any.
    if (mesh->transform != nullptr && mesh->matrix != nullptr && mesh->vertices != nullptr && mesh->vertexCount > 0 && m_DynamicBatchStride > 0)
    {
        vertices.resize((size_t)mesh->vertexCount * m_DynamicBatchStride);
        mesh->transform(vertices.data(), *mesh->matrix, mesh->vertexCount, mesh->vertices, mesh->sourceStride, mesh->extraSource,
                        mesh->extraStride, mesh->extraBytes, mesh->transformFlags, mesh->constant);
        copy.transform = &PlaceTransformedVertices;
        copy.vertices = vertices.data();
    }
    // Passing the address of a local record is fine here: the record, its matrix, vertices and
    // indices are all copied into the stream before the call returns.
    RecordOrForward<kGfxOpDynamicBatchMesh>(&copy);
}

// Render targets and their content.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpDiscardSurfaceContents>, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Nothing worth keeping is left in the surface, so the tracked state and the load action on
    // the client's record are reset before the real surface is dealt with.
    static_cast<ClientRenderSurface*>(surface)->contentState = 0;
    surface->loadAction = kRenderBufferLoadDontCare;
    RecordOrForward<kGfxOpDiscardSurfaceContents>(surface);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpResetActiveSurfaceFlags>)
{
    for (RenderSurfaceBase* surface : m_ActiveColorSurfaces)
        if (surface != nullptr)
            static_cast<ClientRenderSurface*>(surface)->contentState = 0;
    if (m_ActiveDepthSurface != nullptr)
        static_cast<ClientRenderSurface*>(m_ActiveDepthSurface)->contentState = 0;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpResetSurfaceFlags>, RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        static_cast<ClientRenderSurface*>(surface)->contentState = 0;
}

RenderSurfaceBase* GfxDeviceClient::Body(GfxOpTag<kGfxOpGetActiveRenderColorSurface>, int32_t index)
{
    return index >= 0 && index < 8 ? m_ActiveColorSurfaces[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceClient::Body(GfxOpTag<kGfxOpGetActiveRenderDepthSurface>)
{
    return m_ActiveDepthSurface;
}

int32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetActiveRenderTargetCount>)
{
    return m_ActiveColorCount;
}

// The size comes from the first colour surface. The back-buffer proxy is created with width 0, and
// for a record without a width of its own the real surface is asked; if that does not exist yet,
// the answer is 0.
int32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetActiveRenderTargetWidth>)
{
    const RenderSurfaceBase* surface = m_ActiveColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    if (surface->width != 0)
        return surface->width;
    const RenderSurfaceBase* real = RealSurfaceOf(surface);
    return real != nullptr ? real->width : 0;
}

int32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetActiveRenderTargetHeight>)
{
    const RenderSurfaceBase* surface = m_ActiveColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    if (surface->height != 0)
        return surface->height;
    const RenderSurfaceBase* real = RealSurfaceOf(surface);
    return real != nullptr ? real->height : 0;
}

// Read from the client's record, so it needs no real surface; with no first colour surface the
// answer is false.
bool GfxDeviceClient::Body(GfxOpTag<kGfxOpIsActiveRenderTargetBackBuffer>)
{
    return m_ActiveColorSurfaces[0] != nullptr && m_ActiveColorSurfaces[0]->backBuffer != 0;
}

uint32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetPlatformRenderSurfaceSize>, bool color)
{
    (void)color;
    return (uint32_t)sizeof(ClientRenderSurface);
}

// The caller gets a usable record at once. While serializing, its real surface stays null until
// the render thread has run the command, so nothing on this thread may count on it.
RenderSurfaceBase* GfxDeviceClient::Body(GfxOpTag<kGfxOpAllocRenderSurface>, bool color)
{
    ClientRenderSurface* proxy = NewSurfaceRecord(color, false, kMemGfxThread);
    if (m_Serialize)
    {
        WriteCommand(10147);
        WriteValue(static_cast<RenderSurfaceBase*>(proxy));
        WriteStreamBool(*m_CurrentQueue, color, true);
        SubmitCommands();
    }
    else if (m_RealDevice != nullptr)
        proxy->realSurface = m_RealDevice->AllocRenderSurface(color);
    return proxy;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDeallocRenderSurface>, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The record must not be freed here, because commands already in the stream still hold its
    // address and will read its real surface.
    if (m_Serialize)
    {
        WriteCommand(10149);
        WriteValue(surface);
        SubmitCommands();
        return;
    }
    // The real surface has to be read out of the record before the record is freed.
    if (RenderSurfaceBase* real = RealSurfaceOf(surface))
        m_RealDevice->DeallocRenderSurface(real);
    FreeWithLabel(surface, kMemGfxThread);
}

static bool CreatePlatformSurface(GfxDeviceClient& client, GfxDevice* real, RenderSurfaceBase* surface, int32_t format, bool color, uint32_t command)
{
    if (real != nullptr)
        real->PrepareTextureForUpload(surface, format);
    // True only means that the command was recorded. Whether the real device could create the
    // surface is not known yet and does not come back to the caller.
    if (client.IsSerializing())
    {
        client.WriteCommand(command);
        client.WriteValue(format);
        client.WriteValue(surface);
        client.SubmitCommands();
        return true;
    }
    RenderSurfaceBase* realSurface = RealSurfaceOf(surface);
    if (realSurface == nullptr)
        return false;
    // The real surface takes over size, format fields and links first, because the platform call
    // is given that surface and not the client's record.
    CopyDescriptionToReal(*surface, *realSurface);
    return color ? real->CreateColorRenderSurfacePlatform(realSurface, format) : real->CreateDepthRenderSurfacePlatform(realSurface, format);
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateColorRenderSurfacePlatform>, RenderSurfaceBase* surface, int32_t format)
{
    return CreatePlatformSurface(*this, m_RealDevice, surface, format, true, 10063);
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateDepthRenderSurfacePlatform>, RenderSurfaceBase* surface, int32_t format)
{
    return CreatePlatformSurface(*this, m_RealDevice, surface, format, false, 10064);
}

// Texture uploads: the fixed record, then the image as a data block. The
// caller's record and image may be gone before the worker runs, so neither
// is recorded by address.
template<int No>
void GfxDeviceClient::RecordTextureUpload(TextureID texture, const GfxTextureUpload* upload)
{
    if (!Tested('E'))
        return (m_RealDevice->*GfxOpInfo<No>::kMember)(texture, upload);
    // An upload is not kept in a display list: the mark makes EndRecording report failure and hand
    // out no list.
    MarkRecordFailed();
    WriteCommand(GfxOpInfo<No>::kCommand);
    WriteValue(texture);
    // The caller's image pointer is cleared in the recorded copy, since it may be stale when the
    // command runs; the image comes from the block that follows. With bit 0 of the upload flags
    // set that block is an address, and the caller must keep the image.
    GfxTextureUpload record = *upload;
    record.data = nullptr;
    WriteValue(record);
    WriteBufferData(upload->data, (uint32_t)upload->size, (upload->uploadFlags & 1) != 0);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTexture2D>, TextureID texture, const GfxTextureUpload* upload)
{
    RecordTextureUpload<kGfxOpUploadTexture2D>(texture, upload);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTextureCube>, TextureID texture, const GfxTextureUpload* upload)
{
    RecordTextureUpload<kGfxOpUploadTextureCube>(texture, upload);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTexture3D>, TextureID texture, const GfxTextureUpload* upload)
{
    RecordTextureUpload<kGfxOpUploadTexture3D>(texture, upload);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTexture2DArray>, TextureID texture, const GfxTextureUpload* upload)
{
    RecordTextureUpload<kGfxOpUploadTexture2DArray>(texture, upload);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTextureCubeArray>, TextureID texture, const GfxTextureUpload* upload)
{
    RecordTextureUpload<kGfxOpUploadTextureCubeArray>(texture, upload);
}

// A sub-image is copied too: its size comes from the format. Only without a
// size function (no resource code installed) does it go by address.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUploadTextureSubData2D>, TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& region, int32_t format)
{
    if (!Tested('E'))
        return m_RealDevice->UploadTextureSubData2D(texture, data, mipLevel, region, format);
    MarkRecordFailed();
    const auto sizeOf = GetGfxDeviceModuleSlots().computeTextureSize;
    // A null image or an empty region takes the address form too, with size 0, so the size
    // function is never asked about a region without pixels. The word written before the data
    // tells the reader which form it is.
    const bool byPointer = data == nullptr || sizeOf == nullptr || region.width <= 0 || region.height <= 0;
    const uint32_t size = byPointer ? 0u : sizeOf(region.width, region.height, format);
    WriteCommand(10083);
    WriteValue(texture);
    WriteValue(mipLevel);
    WriteValue(region);
    WriteValue(format);
    WriteValue(size);
    WriteValue((uint32_t)(byPointer ? 1 : 0));
    WriteBufferData(data, size, byPointer);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDeleteTexture>, TextureID texture)
{
    EndGeometryJobFrame();
    RecordOrForward<kGfxOpDeleteTexture>(texture);
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpIsReadyToBeginFrame>)
{
    // With a render thread the pacing is done by the waits in BeginFrame and EndFrame, so there is
    // nothing to ask the device here.
    if (m_Threaded)
        return true;
    return m_RealDevice != nullptr ? m_RealDevice->IsReadyToBeginFrame() : true;
}

// Frames and presents: the main thread runs at most one present ahead.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginFrame>)
{
    SetInsideFrameFlag(true);
    if (m_Serialize)
    {
        EndGfxJobsAtSyncPoint(kGfxJobsSyncWaitForPresent);
        // A present is waited for once, and clearing the flag is what keeps EndFrame or the next
        // BeginFrame from waiting again for a signal that has been used up. m_FrameWaitMode
        // decides which of the two does the waiting.
        if (m_PresentPending && m_FrameWaitMode == kFrameWaitAtBegin)
        {
            m_Worker->WaitOnSemaphore(0);
            m_PresentPending = false;
        }
        WriteCommand(10095);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrame();
    // The client's copy of the version is renewed here and in SetRealDevice; in between
    // GetStateVersion gives the stored number.
    if (m_RealDevice != nullptr)
        m_StateVersion = m_RealDevice->GetStateVersion();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpEndFrame>)
{
    // An end without a begin is ignored, so HandleInvalidState can end a frame early and the
    // caller's own EndFrame does no harm afterwards.
    if (!GetInsideFrameFlag())
        return;
    SetInsideFrameFlag(false);
    if (m_Serialize)
    {
        WriteCommand(10096);
        // The wait is for the present submitted earlier, not for this frame. It can finish
        // although the command just written is still unsubmitted, because PresentFrameWithHint
        // submits its own command.
        if (m_PresentPending && m_FrameWaitMode == kFrameWaitAtEnd)
        {
            m_Worker->WaitOnSemaphore(0);
            m_PresentPending = false;
        }
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpPresentFrame>)
{
    PresentFrameWithHint(-1);
}

// The value -1 stands for no hint; when the real device is called directly it turns back into a
// plain PresentFrame.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpPresentFrameWithHint>, int32_t hint)
{
    m_BackBufferColorProxy->contentState = 0;
    m_BackBufferDepthProxy->contentState = 0;
    if (!m_Serialize)
    {
        if (hint == -1)
            return m_RealDevice->PresentFrame();
        return m_RealDevice->PresentFrameWithHint(hint);
    }
    // Read before the flag is set again: the command tells the render thread whether another
    // present was still unwaited for when this one was issued.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    WriteCommand(kGfxCmdPresentFrame);
    // The twelve bytes are laid out by hand: the flag as one byte in a 4-byte slot, the hint at
    // offset 4 and the low 32 bits of the present count at offset 8.
    uint8_t* at = m_CurrentQueue->ReserveWriteData(12, 4);
    const uint8_t flag[4] = {(uint8_t)(wasPending ? 0 : 1), 0, 0, 0};
    std::memcpy(at, flag, 4);
    std::memcpy(at + 4, &hint, 4);
    const uint32_t frame = (uint32_t)m_PresentCount;
    std::memcpy(at + 8, &frame, 4);
    SubmitCommands();
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpIsValidState>)
{
    return m_RealDevice != nullptr ? m_RealDevice->IsValidState() : true;
}

// A lost device: the frame's geometry work is finished and the frame ended
// before the real device recovers on this thread; a recovered device inside
// a frame begins it again.
bool GfxDeviceClient::Body(GfxOpTag<kGfxOpHandleInvalidState>)
{
    if (IsValidState())
        return true;
    // The reset's geometry clean-up: the dynamic buffers first.
    ReleaseAllDynamicGeometry(*this);
    CompleteAllGeometryJobs();
    InvokeRegisteredCallbacks();
    // Has to be read before EndFrame, which clears the flag. If the recovery fails, the frame
    // stays ended.
    const bool insideFrame = GetInsideFrameFlag();
    if (insideFrame)
        EndFrame();
    // Recovery needs the real device on this thread. EndFrame has to come first so that its
    // command is in the stream ahead of the handover.
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (insideFrame && result)
        BeginFrame();
    return result;
}

// The main-thread half runs at once; the render thread runs the other.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpRunOnRenderThread>, GfxRenderThreadCallback callback)
{
    if (!Tested('S'))
        return m_RealDevice->RunOnRenderThread(callback);
    // The first half is finished before the second is even written, so the render thread can rely
    // on what the first half prepared.
    callback(*this, false);
    RecordOrForward<kGfxOpRunOnRenderThread>(callback);
}

// The back-buffer proxies follow the real device's new surfaces. The data
// has no size to copy it by, so the call always waits for the render
// thread, which reads the data while the caller still holds it: it is never
// kept in a display list (while one records it goes to the ring, or without
// a render thread straight to the real device).
void GfxDeviceClient::Body(GfxOpTag<kGfxOpReinitializeDeviceState>, const void* data)
{
    // Without a render thread, or while this thread already owns the device, nobody would serve
    // the command, so the device is called here and the proxies are refreshed by hand.
    if (!m_Threaded || m_ThreadOwnershipDepth > 0)
    {
        m_RealDevice->ReinitializeDeviceState(data);
        RefreshBackBufferProxies();
        return;
    }
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)10114);
    WriteStreamValue(ring, data);
    WriteStreamValue(ring, static_cast<RenderSurfaceBase*>(m_BackBufferColorProxy));
    WriteStreamValue(ring, static_cast<RenderSurfaceBase*>(m_BackBufferDepthProxy));
    WriteStreamValue(ring, (uint32_t)1);
    ring.WriteSubmitData();
    WaitForWorkerSignal();
}

// CPU fences.
uint32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpInsertCPUFence>)
{
    // Returns 0 without a render thread, where the other two fence operations treat every fence as
    // passed.
    if (!m_Threaded)
        return 0;
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)kGfxCmdInsertCPUFence);
    ring.WriteSubmitData();
    ++m_CPUFenceCounter;
    // When the counter wraps from 0xFFFFFFFF to 0 it moves on to 1, so a real fence never has the
    // value 0.
    if (m_CPUFenceCounter == 0)
        m_CPUFenceCounter = 1;
    return m_CPUFenceCounter;
}

bool GfxDeviceClient::Body(GfxOpTag<kGfxOpHasCPUFencePassed>, uint32_t fence)
{
    if (!m_Threaded)
        return true;
    return m_Worker->HasCPUFencePassed(fence);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpWaitOnCPUFence>, uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps working across the wrap. With the counter at 5, fence 7 gives 2
    // and is refused, as nothing would ever signal it. With the counter at 2, fence 0xFFFFFFFE
    // gives -4 and is accepted as an older one.
    if ((int32_t)(fence - m_CPUFenceCounter) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

// Thread ownership: a rendezvous with the render thread.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpAcquireThreadOwnership>)
{
    if (!m_Threaded)
        return;
    // Calls may nest. Only the outermost one does the handover; inner ones just raise the depth,
    // and each needs its own release.
    if (m_ThreadOwnershipDepth++ >= 1)
        return;
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    // The render thread has to let go of the device and answer before this thread takes it, so the
    // device never has two owners. Everything queued before this command has been worked off by
    // then.
    WriteStreamValue(ring, (uint32_t)kGfxCmdReleaseOnRenderThread);
    ring.WriteSubmitData();
    m_Worker->WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
    // From here on 'S' operations call the real device directly, unless a display list is
    // recording, whose commands must still go into the list.
    m_Serialize = m_RecordDepth != 0;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpReleaseThreadOwnership>)
{
    if (!m_Threaded)
        return;
    // With a depth of 2 this leaves 1 and returns; with a depth of 1 it falls to 0 and the device
    // is given back.
    if (m_ThreadOwnershipDepth-- > 1)
        return;
    // The mirror image of the acquire: this thread lets go first, then serializing is switched on
    // again and the render thread is told to take over. Waiting for its answer makes sure it owns
    // the device before the caller continues.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)kGfxCmdAcquireOnRenderThread);
    ring.WriteSubmitData();
    m_Worker->WaitForSignal();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpImmediateEnd>)
{
    // The end of an immediate batch draws, so the bound surfaces are marked like for any other
    // draw.
    BeforeDrawCall();
    RecordOrForward<kGfxOpImmediateEnd>();
}

// Only marks the bound surfaces as drawn into; no command is written, and without surface tracking
// it does nothing.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeforeDrawCall>)
{
    if (!m_SurfaceTracking)
        return;
    for (RenderSurfaceBase* surface : m_ActiveColorSurfaces)
        if (surface != nullptr)
            static_cast<ClientRenderSurface*>(surface)->contentState = 2;
    if (m_ActiveDepthSurface != nullptr)
        static_cast<ClientRenderSurface*>(m_ActiveDepthSurface)->contentState = 2;
}

// Frame timing: time the main thread spent blocked on the render thread is
// not main-thread work, so it leaves the measured total.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginFrameStatsTimer>)
{
    m_BackBufferColorProxy->contentState = 0;
    m_BackBufferDepthProxy->contentState = 0;
    GfxDevice::BeginFrameStatsTimer();
    if (m_Serialize)
        ResetGfxMainThreadWaitTicks();
    RecordOrForward<kGfxOpBeginFrameStatsTimer>();
}

FrameStatsTimerResult GfxDeviceClient::Body(GfxOpTag<kGfxOpEndFrameStatsTimer>)
{
    FrameStatsTimerResult result = GfxDevice::EndFrameStatsTimer();
    if (m_Serialize)
    {
        // Ticks count as nanoseconds: 2000000 of them take 0.002 seconds off the total. The result
        // was filled in before the subtraction, so its total has to be copied again.
        MutableFrameStats().timerTotal -= (float)((double)GetGfxMainThreadWaitTicks() * 1e-9);
        result.total = MutableFrameStats().timerTotal;
    }
    RecordOrForward<kGfxOpEndFrameStatsTimer>();
    return result;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSynchronizeFrameStats>)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            MutableFrameStats() = m_RealDevice->GetFrameStats();
        return;
    }
    // Takes the numbers the worker holds now and writes the command afterwards, so whatever that
    // command brings up to date shows in a later call and not in this one. This way the main
    // thread does not wait for the render thread's frame.
    m_Worker->GetFrameStats(MutableFrameStats());
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    WriteStreamValue(ring, (uint32_t)10120);
}

// Native pointers need the real device on this thread for a moment.
void* GfxDeviceClient::Body(GfxOpTag<kGfxOpGetNativeDevicePointer>)
{
    // The handover makes the render thread work off everything queued before it, so this stalls
    // the caller; the result is best kept rather than asked for each frame.
    AcquireThreadOwnership();
    void* result = m_RealDevice != nullptr ? m_RealDevice->GetNativeDevicePointer() : nullptr;
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::Body(GfxOpTag<kGfxOpGetNativeTexturePointer>, TextureID texture)
{
    AcquireThreadOwnership();
    void* result = m_RealDevice != nullptr ? m_RealDevice->GetNativeTexturePointer(texture) : nullptr;
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::Body(GfxOpTag<kGfxOpGetNativeBufferPointer>, GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice != nullptr ? m_RealDevice->GetNativeBufferPointer(buffer) : nullptr;
    ReleaseThreadOwnership();
    return result;
}

// The event's parameters travel copied; the real device gets its own
// surface in place of the client's record, here or on the render thread.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpInvokePluginExtensionEvent>, GfxPluginEventAndDataFunc function, void* data)
{
    if (m_Serialize || data == nullptr || m_RealDevice == nullptr)
        return RecordOrForward<kGfxOpInvokePluginExtensionEvent>(function, data);
    // The surface is replaced in a local copy, so the caller's data keeps the client's record. The
    // data must hold all 32 bytes, as they are copied whole.
    PluginExtensionEventParams params;
    std::memcpy(&params, data, sizeof(params));
    params.surface = RealSurfaceOf(params.surface);
    m_RealDevice->InvokePluginExtensionEvent(function, &params);
}

GfxAsyncReadbackData* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateAsyncReadbackData>)
{
    // The object handed out is the client's own and can be used at once; the real readback is
    // filled into it later when the creation is recorded.
    ThreadedAsyncReadbackData* proxy = new ThreadedAsyncReadbackData;
    if (m_Serialize)
    {
        WriteCommand(10172);
        WriteValue(proxy);
        SubmitCommands();
    }
    else if (m_RealDevice != nullptr)
        proxy->realData = m_RealDevice->CreateAsyncReadbackData();
    return proxy;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDeleteAsyncReadbackData>, GfxAsyncReadbackData* data)
{
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    if (proxy == nullptr)
        return;
    // Several requests may point at the same readback, so the whole map is searched. An entry left
    // behind would let UpdateAsyncReadback reach an object that is gone.
    for (auto it = m_Readbacks.begin(); it != m_Readbacks.end();)
        it = it->second == proxy ? m_Readbacks.erase(it) : std::next(it);
    if (m_Serialize)
    {
        // Commands recorded earlier still use the object's address, so it is not deleted on this
        // thread.
        WriteCommand(10173);
        WriteValue(proxy);
        SubmitCommands();
        return;
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DeleteAsyncReadbackData(proxy->realData);
    delete proxy;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpRequestAsyncReadback>, AsyncReadbackRequest* request, GfxAsyncReadbackData* data)
{
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    if (proxy == nullptr)
        return;
    // Remembered by the request's address, because UpdateAsyncReadback is given nothing else.
    // Reusing a request for another readback replaces the entry.
    m_Readbacks[request] = proxy;
    if (!m_Serialize)
    {
        m_RealDevice->RequestAsyncReadback(request, proxy->realData);
        if (proxy->realData != nullptr)
            proxy->status = proxy->realData->status;
        return;
    }
    // The serial tells answers apart. After two requests it is 2; if the render thread then
    // reports serial 1, the numbers differ and the status stays pending until serial 2 arrives.
    ++proxy->requestSerial;
    WriteCommand(10174);
    WriteValue(proxy);
    WriteValue(request);
    WriteValue(proxy->requestSerial);
    SubmitCommands();
    proxy->status = 1;
}

// The request names no readback: the client remembers which one it was
// asked for.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateAsyncReadback>, const AsyncReadbackRequest* request, bool wait)
{
    const auto found = m_Readbacks.find(request);
    if (found == m_Readbacks.end())
        return;
    ThreadedAsyncReadbackData* proxy = found->second;
    if (!m_Serialize)
    {
        m_RealDevice->UpdateAsyncReadback(request, wait);
        if (proxy->realData != nullptr)
            proxy->status = proxy->realData->status;
        return;
    }
    // The render thread stores the status before the serial, so once the serial is seen with
    // acquire order the matching status is visible too. Testing them the other way round could
    // pair a new serial with an old status.
    auto takeCompleted = [&] {
        if (proxy->requestSerial == proxy->completedSerial.load(std::memory_order_acquire))
            proxy->status = (uint32_t)proxy->completedStatus.load(std::memory_order_acquire);
    };
    takeCompleted();
    // Anything but pending is final for this request, so no further command is needed.
    if (proxy->status != 1)
        return;
    WriteCommand(10175);
    WriteValue(proxy);
    WriteValue(request);
    WriteStreamBool(*m_CurrentQueue, wait, true);
    WriteValue(proxy->requestSerial);
    SubmitCommands();
    // Without waiting, the outcome is picked up by the next call. With waiting, the render thread
    // has stored it before it signals, so it can be taken right away.
    if (wait)
    {
        WaitForWorkerSignal();
        takeCompleted();
    }
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetRandomWriteTargetTexture>, int32_t index, TextureID texture)
{
    m_RandomWriteTargetActive = true;
    RecordOrForward<kGfxOpSetRandomWriteTargetTexture>(index, texture);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetRandomWriteTargetBuffer>, int32_t index, GfxBuffer* buffer)
{
    m_RandomWriteTargetActive = true;
    RecordOrForward<kGfxOpSetRandomWriteTargetBuffer>(index, buffer);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpClearRandomWriteTargets>)
{
    m_RandomWriteTargetActive = false;
    RecordOrForward<kGfxOpClearRandomWriteTargets>();
}

// The client answers from its own flag, but a device without random writes gives false even after
// a target was set.
bool GfxDeviceClient::Body(GfxOpTag<kGfxOpHasActiveRandomWriteTarget>)
{
    return GetGraphicsCaps().maxRandomWritesPerProgram > 0 && m_RandomWriteTargetActive;
}

// Compute programs: the engine keeps a client cell the real program goes in.
ComputeProgram* GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateComputeProgram>, const uint8_t* code, uint32_t size)
{
    // The ComputeProgram pointer given to the engine is really the address of this cell, and the
    // real program is stored inside it. Whoever uses the handle must read through it; passing it
    // to a real device as it is would be wrong.
    ComputeProgram** handle = static_cast<ComputeProgram**>(AllocateWithLabel(sizeof(ComputeProgram*), kMemGfxThread, 8));
    *handle = nullptr;
    if (!m_Serialize)
    {
        *handle = m_RealDevice != nullptr ? m_RealDevice->CreateComputeProgram(code, size) : nullptr;
        return reinterpret_cast<ComputeProgram*>(handle);
    }
    // Replaying the creation would put a second program into the same cell, so a list containing
    // one is not kept.
    MarkRecordFailed();
    WriteCommand(10179);
    WriteValue(handle);
    // The command has room for a name in front of the code; a length of 0 means that the code
    // block follows directly.
    const uint64_t nameLength = 0;
    const uint64_t codeSize = size;
    WriteValue(nameLength);
    WriteValue(codeSize);
    WriteBufferData(code, size, false);
    return reinterpret_cast<ComputeProgram*>(handle);
}

// Clears the caller's pointer at once, so it cannot be used again, while the cell itself stays
// until the earlier commands that read it have run.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpDestroyComputeProgram>, ComputeProgram*& program)
{
    if (program == nullptr)
        return;
    ComputeProgram** handle = reinterpret_cast<ComputeProgram**>(program);
    program = nullptr;
    if (m_Serialize)
    {
        // A replay would free the handle again.
        MarkRecordFailed();
        WriteCommand(10180);
        WriteValue(handle);
        SubmitCommands();
        return;
    }
    if (m_RealDevice != nullptr && *handle != nullptr)
        m_RealDevice->DestroyComputeProgram(*handle);
    FreeWithLabel(handle, kMemGfxThread);
}

// Compute constant buffers: the engine keeps client handles, which the
// render thread fills with the real buffers; so a destroy or an update
// recorded before the creation ran still names the right buffers.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpCreateComputeConstantBuffers>, int32_t count, const uint32_t* sizes, ComputeConstantBuffer** outBuffers)
{
    if (count <= 0 || sizes == nullptr || outBuffers == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // The handles are made on this thread in both modes, so the caller has valid pointers on
        // return even though the real buffers may not exist yet.
        ClientComputeConstantBuffer* handle =
            static_cast<ClientComputeConstantBuffer*>(AllocateWithLabel(sizeof(ClientComputeConstantBuffer), kMemGfxThread, 8));
        handle->realBuffer = nullptr;
        handle->size = sizes[i];
        outBuffers[i] = reinterpret_cast<ComputeConstantBuffer*>(handle);
    }
    if (!Tested('S'))
    {
        std::vector<ComputeConstantBuffer*> real((size_t)count, nullptr);
        if (m_RealDevice != nullptr)
            m_RealDevice->CreateComputeConstantBuffers(count, sizes, real.data());
        for (int32_t i = 0; i < count; ++i)
            ConstantBufferHandle(outBuffers[i])->realBuffer = real[(size_t)i];
        return;
    }
    // A replay would make new real buffers for the same handles.
    MarkRecordFailed();
    // The sizes are not written, since each handle already carries its own.
    WriteCommand(10182);
    WriteValue(count);
    for (int32_t i = 0; i < count; ++i)
        WriteValue(outBuffers[i]);
    SubmitCommands();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpDestroyComputeConstantBuffers>, int32_t count, ComputeConstantBuffer* const* buffers)
{
    if (count <= 0 || buffers == nullptr)
        return;
    if (Tested('S'))
    {
        // A replay would free the same handles again.
        MarkRecordFailed();
        WriteCommand(10183);
        WriteValue(count);
        for (int32_t i = 0; i < count; ++i)
            WriteValue(buffers[i]);
        SubmitCommands();
        return;
    }
    // The real buffers must be collected before the handles are freed, as they are stored in them.
    // Null entries are allowed and stay null.
    const std::vector<ComputeConstantBuffer*> real = RealConstantBuffers(count, buffers);
    for (int32_t i = 0; i < count; ++i)
        if (buffers[i] != nullptr)
            FreeWithLabel(buffers[i], kMemGfxThread);
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeConstantBuffers(count, real.data());
}

// The values travel as one copied block with each buffer's place in it.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpUpdateComputeConstantBuffers>, int32_t count, ComputeConstantBuffer* const* buffers, uint32_t bindFlags, const void* data,
                           const ComputeConstantBufferLayout* layout)
{
    if (count <= 0 || buffers == nullptr)
        return;
    const ComputeConstantBufferLayout none;
    const ComputeConstantBufferLayout& places = layout != nullptr ? *layout : none;
    // Any list of the layout may be missing; its values then count as 0 for every buffer.
    auto entry = [](const auto* list, int32_t i) { return list != nullptr ? list[i] : 0; };
    if (!Tested('S'))
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeConstantBuffers(count, RealConstantBuffers(count, buffers).data(), bindFlags, data, layout);
        return;
    }
    WriteCommand(10184);
    WriteValue(count);
    WriteValue(bindFlags);
    uint64_t blockSize = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = entry(places.offsets, i), size = entry(places.sizes, i);
        WriteValue(buffers[i]);
        WriteValue(offset);
        WriteValue(size);
        WriteValue((int32_t)entry(places.bindPoints, i));
        // The block has to reach to the end of the farthest buffer. Offsets 0 and 256 with sizes
        // 64 and 16 give the larger of 64 and 272, so 272 bytes are copied, any gap included.
        // Adding in 64 bits keeps offset plus size from wrapping.
        blockSize = std::max<uint64_t>(blockSize, (uint64_t)offset + size);
    }
    // Without data the places and bind points still travel, but no block follows.
    if (data == nullptr)
        blockSize = 0;
    WriteValue(blockSize);
    if (blockSize > 0)
        WriteBufferData(data, (uint32_t)blockSize, false);
    else
        SubmitCommands();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetSinglePassStereo>, int32_t mode)
{
    if (mode == GetRenderState().singlePassStereo)
        return;
    RenderState().singlePassStereo = mode;
    MarkStateDirty();
    RecordOrForward<kGfxOpSetSinglePassStereo>(mode);
}

uint32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpGetStateVersion>)
{
    return m_StateVersion;
}

// The answer is 1 in either mode and says nothing about the outcome on the real device. The
// proxies go with the command because the back-buffer surfaces behind them may change with the
// display.
int32_t GfxDeviceClient::Body(GfxOpTag<kGfxOpSetDisplayTarget>, int32_t displayIndex)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetDisplayTarget(displayIndex);
        RefreshBackBufferProxies();
        return 1;
    }
    WriteCommand(10210);
    WriteValue(displayIndex);
    WriteValue(static_cast<RenderSurfaceBase*>(m_BackBufferColorProxy));
    WriteValue(static_cast<RenderSurfaceBase*>(m_BackBufferDepthProxy));
    SubmitCommands();
    return 1;
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpCopyBuiltinStateFrom>, GfxDevice& other)
{
    if (&other == this)
        return;
    GfxDevice::CopyBuiltinStateFrom(other);
    // The active surfaces are not taken over from the other device. Until the next
    // SetRenderTargets the client reports none, and clears and draws mark none.
    for (RenderSurfaceBase*& surface : m_ActiveColorSurfaces)
        surface = nullptr;
    m_ActiveDepthSurface = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = other.GetSRGBWrite();
}

// The callbacks registered on the client: each runs its first phase here at
// once and its second on the render thread with the real device.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpInvokeRegisteredCallbacks>)
{
    const dynamic_array<GfxDeviceCallback>& callbacks = GetRegisteredCallbacks();
    if (callbacks.empty())
        return;
    // Every first phase has finished before any second phase is recorded or run.
    for (GfxDeviceCallback callback : callbacks)
        callback(*this, 0);
    if (!Tested('S'))
    {
        for (GfxDeviceCallback callback : callbacks)
            callback(*m_RealDevice, 1);
        return;
    }
    WriteCommand(10099);
    // The list is written out entry by entry, so callbacks registered later do not change a
    // command already in the stream.
    WriteValue((uint64_t)callbacks.size());
    for (GfxDeviceCallback callback : callbacks)
        WriteValue(callback);
    SubmitCommands();
}

// A recording entry travels by address, kept alive by one reference taken
// before the address enters the stream; the render thread drops it. A replay
// would drop it again, so a display list with one is not kept.
template<int No>
void GfxDeviceClient::RecordGpuRecording(GpuRecordingEntry* entry, bool flag)
{
    // When the call goes straight to the real device, the caller's own reference covers it and no
    // extra one is taken.
    if (Tested(GfxOpInfo<No>::kTested) && entry != nullptr)
    {
        MarkRecordFailed();
        entry->AddReference();
    }
    RecordOrForward<No>(entry, flag);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginGpuRecording>, GpuRecordingEntry* entry, bool flag)
{
    RecordGpuRecording<kGfxOpBeginGpuRecording>(entry, flag);
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpEndGpuRecording>, GpuRecordingEntry* entry, bool flag)
{
    RecordGpuRecording<kGfxOpEndGpuRecording>(entry, flag);
}

// Surfaces that held something and are no longer bound become state 3; untracked ones stay 0. The
// check is made per slot, so a surface that moves from slot 0 to slot 1 counts as unbound here. It
// must run before the active surfaces are overwritten, as it compares the old ones with the new
// setup.
void GfxDeviceClient::TrackUnbound(const RenderTargetSetup& setup)
{
    for (int32_t i = 0; i < 8; ++i)
    {
        RenderSurfaceBase* previous = m_ActiveColorSurfaces[i];
        const bool boundAgain = i < (int32_t)setup.colorCount && setup.color[i] == previous;
        if (previous != nullptr && !boundAgain && static_cast<ClientRenderSurface*>(previous)->contentState != 0)
            static_cast<ClientRenderSurface*>(previous)->contentState = 3;
    }
    if (m_ActiveDepthSurface != nullptr && m_ActiveDepthSurface != setup.depth && static_cast<ClientRenderSurface*>(m_ActiveDepthSurface)->contentState != 0)
        static_cast<ClientRenderSurface*>(m_ActiveDepthSurface)->contentState = 3;
}

// A render pass travels whole: its sub-passes' index lists, the flag, the
// attachments (surfaces as client handles, made real by the render thread)
// and the depth attachment; the caller's setup may be gone by then.
void GfxDeviceClient::Body(GfxOpTag<kGfxOpBeginRenderPass>, const RenderPassSetup* setup)
{
    if (!Tested('S'))
    {
        // The real device keeps a pass of real surfaces for its sub-passes.
        RenderPassSetup real;
        // The pass is copied so that swapping in real surfaces does not touch the caller's setup.
        // LinkRealSurface also points each real surface at its real resolve surface.
        real.subPasses = setup->subPasses;
        real.attachments = setup->attachments;
        real.depthAttachment = setup->depthAttachment;
        for (RenderPassAttachment& attachment : real.attachments)
            attachment.surface = LinkRealSurface(attachment.surface);
        return RenderPassBegin(*m_RealDevice, real);
    }
    WriteCommand(10199);
    // The counts are 64-bit and come before their lists, so the reader knows how much to take; an
    // empty list writes its count and nothing else.
    WriteValue((uint64_t)setup->subPasses.size());
    for (const RenderSubPass& subPass : setup->subPasses)
    {
        WriteValue((uint64_t)subPass.inputs.size());
        WriteStreamBytes(*m_CurrentQueue, subPass.inputs.data(), (uint32_t)(subPass.inputs.size() * sizeof(int32_t)));
        WriteValue((uint64_t)subPass.colors.size());
        WriteStreamBytes(*m_CurrentQueue, subPass.colors.data(), (uint32_t)(subPass.colors.size() * sizeof(int32_t)));
        // The byte form is asked for explicitly: this command is not in IsByteBoolCommand, so the
        // reader has to do the same.
        WriteStreamBool(*m_CurrentQueue, subPass.readsDepth, true);
    }
    WriteValue((uint64_t)setup->attachments.size());
    for (const RenderPassAttachment& attachment : setup->attachments)
        WriteValue(attachment);
    WriteValue(setup->depthAttachment);
    SubmitCommands();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpNextSubPass>)
{
    if (!Tested('S'))
        return ValidateNextSubPass(*m_RealDevice);
    RecordOrForward<kGfxOpNextSubPass>();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpEndRenderPass>)
{
    if (!Tested('S'))
        return ValidateEndRenderPass(*m_RealDevice);
    RecordOrForward<kGfxOpEndRenderPass>();
}

void GfxDeviceClient::Body(GfxOpTag<kGfxOpSetRenderTargets>, const RenderTargetSetup* setup)
{
    // Has to come first, while the active surfaces are still those of the previous setup.
    if (m_SurfaceTracking)
        TrackUnbound(*setup);
    // At most eight colour surfaces are kept. Slots beyond the count are set to null, so a setup
    // with fewer targets leaves none of the old ones active.
    const int32_t count = (int32_t)setup->colorCount < 8 ? (int32_t)setup->colorCount : 8;
    for (int32_t i = 0; i < 8; ++i)
        m_ActiveColorSurfaces[i] = i < count ? setup->color[i] : nullptr;
    m_ActiveDepthSurface = setup->depth;
    m_ActiveColorCount = count;
    // The back buffer is left out of the check, since its proxy is created without a size. A
    // mismatch is only reported; the targets are set all the same.
    const RenderSurfaceBase* color0 = setup->color[0];
    if (color0 != nullptr && color0->backBuffer == 0 && setup->depth != nullptr &&
        (color0->width != setup->depth->width || color0->height != setup->depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serialize)
    {
        WriteCommand(10074);
        // The setup travels by value with the client's records in it, because their real surfaces
        // may not exist yet.
        WriteValue(*setup);
        SubmitCommands();
        return;
    }
    ValidateSetRenderTargets(*m_RealDevice, RealRenderTargets(*m_RealDevice, *setup));
}

// Display-list recording.

bool GfxDeviceClient::BeginRecording()
{
    // The outer context is held before the depth changes, since its table of active shaders is
    // copied into the new one.
    DisplayListContext* old = m_CurrentContext;
    ++m_RecordDepth;
    SetRecordingDisplayList(true);
    DisplayListContext& context = m_ContextStack[m_RecordDepth];
    std::memcpy(context.shaderActive, old->shaderActive, sizeof(context.shaderActive));
    context.hasSetShaders = false;
    context.stencilReference = 0;
    context.recordFailed = false;
    m_CurrentContext = &context;
    m_CurrentQueue = context.commandQueue;
    // Forced on even without a render thread or while this thread owns the device: 'S' operations
    // must land in the list and not on the device.
    m_Serialize = true;
    return true;
}

// Closes the list, restores the outer context and then plays the list once, since recording did
// not execute its commands. Returns false and hands out no list when something in it cannot be
// replayed; its commands have still been run that one time.
bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* properties)
{
    DisplayListContext& context = *m_CurrentContext;
    WriteCommand(kGfxCmdEndOfStream);
    ThreadedStreamBuffer& buffer = *context.commandQueue;
    // Read before the context is reset below. The list, too, is built before the reset, because it
    // takes the recorded bytes and patch points from the buffer and context.
    const bool failed = context.recordFailed;
    void* memory = AllocateWithLabel(sizeof(ThreadedDisplayList), kMemGfxDevice, 8);
    ThreadedDisplayList* list = new (memory) ThreadedDisplayList(kMemGfxDevice, buffer.GetReadDataPointer(), buffer.GetCurrentSize(), context, *this);
    context.stencilReference = 0;
    context.patchInfo.Clear();
    context.recordFailed = false;
    context.hasSetShaders = false;
    buffer.ResetWriting();
    --m_RecordDepth;
    SetRecordingDisplayList(m_RecordDepth != 0);
    // Works out the flag for the state returned to: on with a render thread that owns the device,
    // or when an outer recording goes on; off when this thread is to call the device directly.
    m_Serialize = (m_Threaded && m_ThreadOwnershipDepth == 0) || m_RecordDepth != 0;
    m_CurrentContext = &m_ContextStack[m_RecordDepth];
    m_CurrentQueue = m_CurrentContext->commandQueue;
    // This must come after the outer context and queue are back, or the list would be played into
    // the stream it was recorded from.
    list->Call(properties);
    if (failed)
    {
        // Gives up the creation reference, so the list does not outlive the playback above unless
        // something else still holds it.
        list->Release();
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

// Shut-down.

void GfxDeviceClient::EndThreadedRendering()
{
    if (!m_Threaded || m_ExternalWorker || m_RealDevice == nullptr)
        return;
    ThreadedStreamBuffer& ring = *m_ContextStack[0].commandQueue;
    // Two separate handshakes: the first makes the render thread give up the device, the second
    // ends its loop. Each command has its own answer, so each needs its own wait.
    WriteStreamValue(ring, (uint32_t)kGfxCmdReleaseOnRenderThread);
    ring.WriteSubmitData();
    m_Worker->WaitForSignal();
    WriteStreamValue(ring, (uint32_t)kGfxCmdStopAndAnswer);
    ring.WriteSubmitData();
    m_Worker->WaitForSignal();
    m_Worker->StopThread();
    // The device is taken only after the thread has stopped, so nobody else can be using it.
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDevice(m_RealDevice);
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
    // With both flags off the client stays usable and forwards to the real device on this thread,
    // and its destructor skips the stop handshake.
    m_Threaded = false;
    m_Serialize = false;
}

// Creation.

GfxDevice* MakeGfxDeviceClient(int32_t renderer, uint32_t flags)
{
    const GfxThreadingMode mode = GetGfxThreadingMode();
    // In the direct modes there is no client at all: the caller gets the real device, and the
    // calling thread is noted as its owner.
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeDirectJobs)
    {
        GfxDevice* real = CreateRealGfxDevice(renderer);
        if (real == nullptr)
            return nullptr;
        SetRealGfxDevice(real);
        SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
        return real;
    }
    const bool threaded = mode != kGfxThreadingModeNonThreaded;
    char line[64];
    std::snprintf(line, sizeof(line), "GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    ConsoleLine(line);
    void* memory = AllocateWithLabel(sizeof(GfxDeviceClient), kMemGfxDevice, 32);
    GfxDeviceClient* client = new (memory) GfxDeviceClient((GfxDeviceRenderer)renderer, kMemGfxDevice, flags, kGfxClientRingSize);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (real == nullptr)
    {
        // The object was built in labelled memory, so it is destroyed and freed by hand. The
        // render thread has not been started yet and no real device is set, so the destructor has
        // no one to stop.
        client->~GfxDeviceClient();
        FreeWithLabel(client, kMemGfxDevice);
        return nullptr;
    }
    // The worker, the client and the dynamic buffer all get the real device before the thread
    // starts, so the render thread never sees them half set up.
    client->GetWorker().SetRealDevice(real);
    client->SetRealDevice(real);
    SetRealGfxDevice(real);
    client->InstallThreadedDynamicVBO();
    if (threaded)
        StartGfxWorkerThread(client->GetWorker());
    // Creation is finished on this thread, which needs the device. The handover goes through the
    // ring, so the render thread must already be running; without one, acquire and release return
    // at once.
    client->AcquireThreadOwnership();
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->FinishCreation(false);
    client->ReleaseThreadOwnership();
    return client;
}
