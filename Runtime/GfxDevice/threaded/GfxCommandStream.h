#pragma once

// How values travel in the render command stream, shared by the client that
// writes them and the render thread that reads them, and the columns of the
// operation list as compile-time records. Only the threaded device code
// includes this header.
//
// Every value starts at a multiple of 4 and takes its size rounded up to 4;
// a value with a 64-bit member starts at a multiple of 8. Booleans are a
// 32-bit word, or one byte in a 4-byte slot for the commands that say so.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxOperationNumbers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// The operation list's columns for one operation.
template<int No>
struct GfxOpInfo;

#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, flag, published, waits, failed, id) \
    template<>                                                                                      \
    struct GfxOpInfo<no>                                                                            \
    {                                                                                               \
        using Result = result;                                                                      \
        static constexpr auto kMember = &GfxDevice::name;                                           \
        static constexpr const char* kName = #name;                                                 \
        static constexpr int kGroup = kGfxClient##group;                                           \
        static constexpr char kTested = #flag[0];                                                   \
        static constexpr bool kPublished = published != 0;                                          \
        static constexpr bool kWaits = waits != 0;                                                  \
        static constexpr bool kMarksFailed = failed != 0;                                           \
        static constexpr uint32_t kCommand = id;                                                    \
    };
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION

template<int No>
struct GfxOpTag
{
};

template<typename M>
struct GfxMemberSignature;
template<typename R, typename... P>
struct GfxMemberSignature<R (GfxDevice::*)(P...)>
{
    using Params = std::tuple<P...>;
};

// The commands whose booleans are one byte in a 4-byte slot.
constexpr bool IsByteBoolCommand(uint32_t id)
{
    switch (id)
    {
        case 10026: case 10065: case 10066: case 10067: case 10068: case 10098: case 10124: case 10147: case 10175: case 10181:
            return true;
        default:
            return false;
    }
}

template<typename T>
constexpr uint32_t GfxStreamAlignment()
{
    return alignof(T) >= 8 ? 8u : 4u;
}

constexpr uint32_t GfxPad4(uint32_t size)
{
    return (size + 3u) & ~3u;
}

template<typename T>
inline void WriteStreamValue(ThreadedStreamBuffer& stream, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream values are plain bytes");
    uint8_t* at = stream.ReserveWriteData(GfxPad4(sizeof(T)), GfxStreamAlignment<T>());
    std::memcpy(at, &value, sizeof(T));
    if constexpr (GfxPad4(sizeof(T)) != sizeof(T))
        std::memset(at + sizeof(T), 0, GfxPad4(sizeof(T)) - sizeof(T));
}

template<typename T>
inline T ReadStreamValue(ThreadedStreamBuffer& stream)
{
    T value;
    std::memcpy(&value, stream.ReserveReadData(GfxPad4(sizeof(T)), GfxStreamAlignment<T>()), sizeof(T));
    return value;
}

inline void WriteStreamBool(ThreadedStreamBuffer& stream, bool value, bool byteForm)
{
    uint8_t* at = stream.ReserveWriteData(4, 4);
    if (byteForm)
    {
        at[0] = value ? 1 : 0;
        at[1] = at[2] = at[3] = 0;
    }
    else
    {
        const uint32_t word = value ? 1u : 0u;
        std::memcpy(at, &word, 4);
    }
}

inline bool ReadStreamBool(ThreadedStreamBuffer& stream, bool byteForm)
{
    const uint8_t* at = stream.ReserveReadData(4, 4);
    if (byteForm)
        return at[0] != 0;
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word != 0;
}

// Bytes inline, padded to 4.
inline void WriteStreamBytes(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    if (size == 0)
        return;
    uint8_t* at = stream.ReserveWriteData(GfxPad4(size), 4);
    std::memcpy(at, data, size);
    if (GfxPad4(size) != size)
        std::memset(at + size, 0, GfxPad4(size) - size);
}

inline const uint8_t* ReadStreamBytes(ThreadedStreamBuffer& stream, uint32_t size)
{
    return size == 0 ? nullptr : stream.ReserveReadData(GfxPad4(size), 4);
}

// A text: its length with the terminating zero (0 for none), then the bytes.
inline void WriteStreamText(ThreadedStreamBuffer& stream, const char* text)
{
    const uint32_t length = text != nullptr ? (uint32_t)std::strlen(text) + 1 : 0;
    WriteStreamValue(stream, length);
    WriteStreamBytes(stream, text, length);
}

inline const char* ReadStreamText(ThreadedStreamBuffer& stream)
{
    const uint32_t length = ReadStreamValue<uint32_t>(stream);
    return reinterpret_cast<const char*>(ReadStreamBytes(stream, length));
}

// The client's render-surface record: the description block that create,
// copy and alias transfer, then what only the client and the render thread
// use. Every surface the client hands out is one of these.
struct ClientRenderSurface : RenderSurfaceBase
{
    // The real device's surface, null until the render thread made it; for
    // a query alias, the aliased surface.
    RenderSurfaceBase* realSurface;
    uint32_t aliasValue;
    // 0 nothing tracked, 1 cleared, 2 drawn into, 3 left with content.
    uint32_t contentState;
};
static_assert(sizeof(RenderSurfaceBase) == 40, "the description block is 40 bytes");
static_assert(sizeof(ClientRenderSurface) == 56, "a client surface record is 56 bytes");

// The 32 bytes of parameters a plug-in extension event carries; the second
// field names a render surface (or is null), which the real device must get
// as its own surface.
struct PluginExtensionEventParams
{
    uint64_t first;
    RenderSurfaceBase* surface;
    uint64_t rest[2];
};
static_assert(sizeof(PluginExtensionEventParams) == 32, "an extension event carries 32 bytes of parameters");

// The real surface a client record stands for (null stays null).
inline RenderSurfaceBase* RealSurfaceOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->realSurface : nullptr;
}

// The real surface a client record stands for, its linked (resolve)
// surface pointed at the linked record's real surface: a proxy links
// proxies, a real surface real ones. Null, and a record not made real yet,
// give null.
inline RenderSurfaceBase* LinkRealSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (real != nullptr)
        real->resolveSurface = RealSurfaceOf(surface->resolveSurface);
    return real;
}

// The description block of a client record copied onto its real surface.
inline void CopyDescriptionToReal(const RenderSurfaceBase& proxy, RenderSurfaceBase& real)
{
    real = proxy;
    real.resolveSurface = RealSurfaceOf(proxy.resolveSurface);
}

// A render-target setup of client records as the real device takes it: a
// null record, or one not made real yet, stands for the back buffer.
inline RenderTargetSetup RealRenderTargets(GfxDevice& real, const RenderTargetSetup& setup)
{
    RenderTargetSetup out = setup;
    const uint32_t count = setup.colorCount < 8 ? setup.colorCount : 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = LinkRealSurface(setup.color[i]);
        out.color[i] = surface != nullptr ? surface : real.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = LinkRealSurface(setup.depth);
    out.depth = depth != nullptr ? depth : real.GetBackBufferDepthSurface();
    return out;
}

// A compute constant buffer as the client hands it out: the real buffer,
// null until the render thread made it, and the size asked for.
struct ClientComputeConstantBuffer
{
    ComputeConstantBuffer* realBuffer;
    uint32_t size;
};
static_assert(sizeof(ClientComputeConstantBuffer) == 16, "a constant-buffer handle is 16 bytes");

inline ClientComputeConstantBuffer* ConstantBufferHandle(ComputeConstantBuffer* buffer)
{
    return reinterpret_cast<ClientComputeConstantBuffer*>(buffer);
}

// The real buffers of count handles (null stays null).
inline std::vector<ComputeConstantBuffer*> RealConstantBuffers(int32_t count, ComputeConstantBuffer* const* handles)
{
    std::vector<ComputeConstantBuffer*> real((size_t)(count > 0 ? count : 0), nullptr);
    for (size_t i = 0; i < real.size() && handles != nullptr; ++i)
        if (handles[i] != nullptr)
            real[i] = ConstantBufferHandle(handles[i])->realBuffer;
    return real;
}

// An async readback as the client hands it out; the render thread stores
// the status, then the serial of the request it answers.
// Its status (the base's) is 0x7FFFFFFF before any request, 1 while one is
// pending, else the real readback's status.
struct ThreadedAsyncReadbackData : GfxAsyncReadbackData
{
    GfxAsyncReadbackData* realData = nullptr;
    int32_t requestSerial = 0;
    std::atomic<int32_t> completedSerial{-1};
    std::atomic<int32_t> completedStatus{0x7FFFFFFF};
};

// One parameter of a recorded operation, by its declared type.
template<typename P>
struct GfxStreamArg
{
    using Plain = std::remove_cv_t<std::remove_reference_t<P>>;
    static_assert(!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
        "an out-parameter needs a hand-written command");
    static_assert(std::is_trivially_copyable_v<Plain>, "a recorded value must be plain bytes");
    using Storage = Plain;

    static void Write(ThreadedStreamBuffer& stream, const Plain& value, bool byteBool)
    {
        if constexpr (std::is_same_v<Plain, bool>)
            WriteStreamBool(stream, value, byteBool);
        else if constexpr (std::is_same_v<Plain, const char*>)
            WriteStreamText(stream, value);
        else
            WriteStreamValue(stream, value);
    }
    static Storage Read(ThreadedStreamBuffer& stream, bool byteBool)
    {
        if constexpr (std::is_same_v<Plain, bool>)
            return ReadStreamBool(stream, byteBool);
        else if constexpr (std::is_same_v<Plain, const char*>)
            return ReadStreamText(stream);
        else if constexpr (std::is_same_v<Plain, RenderSurfaceBase*> || std::is_same_v<Plain, const RenderSurfaceBase*>)
            return RealSurfaceOf(ReadStreamValue<Plain>(stream));
        else
            return ReadStreamValue<Plain>(stream);
    }
    // The value the real device gets on the calling thread.
    static Plain ForDevice(const Plain& value)
    {
        if constexpr (std::is_same_v<Plain, RenderSurfaceBase*> || std::is_same_v<Plain, const RenderSurfaceBase*>)
            return RealSurfaceOf(value);
        else
            return value;
    }
};

// Parameters that point at the caller's memory travel as copies: the caller
// may free or reuse that memory as soon as the call returns, long before
// the render thread runs the command. kCount names the parameter holding
// the element count, or -1 for one element; kElementBytes is the size of
// one element (the pointee's size when 0).
template<int No, size_t I>
struct GfxCopiedParam
{
    static constexpr bool kCopied = false;
};

#define VZ_GFX_COPIED_PARAM(no, index, countIndex, elementBytes) \
    template<>                                                   \
    struct GfxCopiedParam<no, index>                             \
    {                                                            \
        static constexpr bool kCopied = true;                    \
        static constexpr int kCount = countIndex;                \
        static constexpr uint32_t kElementBytes = elementBytes;  \
    };
// SetValueArray: count values of 8 bytes.
VZ_GFX_COPIED_PARAM(57, 2, 1, 8)
// ResizeConstantBuffers: the ids and the sizes.
VZ_GFX_COPIED_PARAM(67, 0, 2, 0)
VZ_GFX_COPIED_PARAM(67, 1, 2, 0)
// EndConstantBufferWrites: the fence, the blocks (whose memory the device
// takes over), the ids and the sizes.
VZ_GFX_COPIED_PARAM(69, 0, -1, 0)
VZ_GFX_COPIED_PARAM(69, 1, 4, 0)
VZ_GFX_COPIED_PARAM(69, 2, 4, 0)
VZ_GFX_COPIED_PARAM(69, 3, 4, 0)
// DrawBuffersWithKeyedProgram: the vertex streams and the one draw range.
VZ_GFX_COPIED_PARAM(84, 1, 2, 0)
VZ_GFX_COPIED_PARAM(84, 3, -1, 0)
// A geometry-job draw and its ranges.
VZ_GFX_COPIED_PARAM(86, 0, -1, 0)
// Geometry jobs to schedule: the job records are copied (the table writes
// the resolved ids into the copy); what they point at, the outputs and the
// sub-jobs the table fills, is the jobs' own and must outlive them in every
// mode, so it stays by address.
VZ_GFX_COPIED_PARAM(87, 1, 2, 0)
VZ_GFX_COPIED_PARAM(88, 0, -1, 0)
// The dynamic-batching records; a batched mesh with its matrix.
VZ_GFX_COPIED_PARAM(92, 0, -1, 0)
VZ_GFX_COPIED_PARAM(93, 0, -1, 0)
VZ_GFX_COPIED_PARAM(94, 0, -1, 0)
// Texture region copies.
VZ_GFX_COPIED_PARAM(156, 0, -1, 0)
VZ_GFX_COPIED_PARAM(157, 0, -1, 0)
// Compute: the resource bindings with their lists.
VZ_GFX_COPIED_PARAM(241, 0, -1, 0)
// A custom texture update's parameters (often the caller's stack).
VZ_GFX_COPIED_PARAM(217, 2, -1, (uint32_t)sizeof(PluginTextureUpdateParams))
// A plug-in extension event's parameters.
VZ_GFX_COPIED_PARAM(216, 1, -1, 32u)
#undef VZ_GFX_COPIED_PARAM

// A copied parameter in the stream: its byte size (all ones for a null
// pointer), then the bytes at the element's alignment.
inline constexpr uint32_t kGfxNullCopy = 0xFFFFFFFFu;
// Set in the size of a copy that sits in the ring when a later copy of the
// same command streams: the chunks free the ring bytes of earlier copies, so
// the render thread moves this one out first.
inline constexpr uint32_t kGfxGatherCopy = 0x80000000u;

template<typename P>
using GfxCopiedElement = std::remove_cv_t<std::remove_pointer_t<P>>;

// Untyped data is placed as the widest value it may hold.
template<typename E>
constexpr uint32_t GfxCopyAlignment()
{
    if constexpr (std::is_void_v<E>)
        return 8u;
    else
        return GfxStreamAlignment<E>();
}

// A copy too big to sit whole in the ring (more than half of it) is streamed
// in chunks, and the render thread gathers it into memory of its own that
// lives until the command has run (GfxCommandScratch).
inline bool IsStreamedCopy(const ThreadedStreamBuffer& stream, uint32_t bytes)
{
    return stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && bytes > stream.GetBufferSize() / 2;
}
void* GfxCommandScratch(uint32_t bytes);

template<typename P>
inline void WriteStreamCopy(ThreadedStreamBuffer& stream, P pointer, uint32_t bytes, bool laterStreams = false)
{
    using E = GfxCopiedElement<P>;
    static_assert(std::is_void_v<E> || std::is_trivially_copyable_v<E>, "a copied parameter must be plain bytes");
    constexpr uint32_t alignment = GfxCopyAlignment<E>();
    const bool gather = laterStreams && bytes != 0 && !IsStreamedCopy(stream, bytes);
    WriteStreamValue(stream, pointer == nullptr ? kGfxNullCopy : gather ? bytes | kGfxGatherCopy : bytes);
    if (pointer == nullptr || bytes == 0)
        return;
    if (IsStreamedCopy(stream, bytes))
    {
        stream.WriteStreamingData(pointer, bytes, true, 4, kGfxStreamChunkSize);
        return;
    }
    uint8_t* at = stream.ReserveWriteData(GfxPad4(bytes), alignment);
    std::memcpy(at, pointer, bytes);
    if (GfxPad4(bytes) != bytes)
        std::memset(at + bytes, 0, GfxPad4(bytes) - bytes);
}

// A copy read in place points into the ring; one the writer marked is moved
// to the command's scratch, as a later copy of the same command streams.
template<typename P>
inline P ReadStreamCopy(ThreadedStreamBuffer& stream)
{
    bool gather = false;
    using E = GfxCopiedElement<P>;
    constexpr uint32_t alignment = GfxCopyAlignment<E>();
    uint32_t bytes = ReadStreamValue<uint32_t>(stream);
    if (bytes == kGfxNullCopy)
        return nullptr;
    if ((bytes & kGfxGatherCopy) != 0 && !IsStreamedCopy(stream, bytes & ~kGfxGatherCopy))
    {
        bytes &= ~kGfxGatherCopy;
        gather = true;
    }
    // An empty array is still an array: any non-null address will do.
    static const uint64_t kEmpty = 0;
    if (bytes != 0 && IsStreamedCopy(stream, bytes))
    {
        void* gathered = GfxCommandScratch(bytes);
        stream.ReadStreamingData(gathered, bytes, true, 4, kGfxStreamChunkSize);
        return reinterpret_cast<P>(gathered);
    }
    const void* at = bytes == 0 ? static_cast<const void*>(&kEmpty) : stream.ReserveReadData(GfxPad4(bytes), alignment);
    if (gather && bytes != 0)
        at = std::memcpy(GfxCommandScratch(bytes), at, bytes);
    return reinterpret_cast<P>(const_cast<void*>(at));
}

// What a copied record points at in turn, copied after it. A mesh's
// vertices and indices are the mesh's own and stay by address.
template<typename T>
struct GfxNestedCopies
{
    static constexpr bool kAny = false;
};

template<>
struct GfxNestedCopies<GfxGeometryJobDraw>
{
    static constexpr bool kAny = true;
    static void Write(ThreadedStreamBuffer& stream, const GfxGeometryJobDraw& draw)
    {
        WriteStreamCopy(stream, draw.ranges, draw.rangeCount > 0 ? (uint32_t)draw.rangeCount * (uint32_t)sizeof(GfxDrawRange) : 0u);
    }
    static void Read(ThreadedStreamBuffer& stream, GfxGeometryJobDraw& draw) { draw.ranges = ReadStreamCopy<const GfxDrawRange*>(stream); }
};

// A batched mesh as the client records it: its vertices already
// transformed (vertexCount of sourceStride bytes, no extra source) and its
// indices, both copied; the mesh may change or go before the render thread
// reaches the command.
template<>
struct GfxNestedCopies<GfxDynamicBatchMesh>
{
    static constexpr bool kAny = true;
    static void Write(ThreadedStreamBuffer& stream, const GfxDynamicBatchMesh& mesh)
    {
        const bool indicesStream = IsStreamedCopy(stream, mesh.indexCount * (uint32_t)sizeof(uint16_t));
        const bool verticesStream = IsStreamedCopy(stream, mesh.vertexCount * mesh.sourceStride);
        WriteStreamCopy(stream, mesh.matrix, (uint32_t)sizeof(Matrix4x4f), verticesStream || indicesStream);
        WriteStreamCopy(stream, mesh.vertices, mesh.vertexCount * mesh.sourceStride, indicesStream);
        WriteStreamCopy(stream, mesh.indices, mesh.indexCount * (uint32_t)sizeof(uint16_t));
    }
    static void Read(ThreadedStreamBuffer& stream, GfxDynamicBatchMesh& mesh)
    {
        mesh.matrix = ReadStreamCopy<const Matrix4x4f*>(stream);
        mesh.vertices = ReadStreamCopy<const uint8_t*>(stream);
        mesh.indices = ReadStreamCopy<const uint16_t*>(stream);
    }
};

template<>
struct GfxNestedCopies<ComputeResourceBindings>
{
    static constexpr bool kAny = true;
    // Every list with the count it has, in one order for writer and reader.
    template<typename B, typename F>
    static void ForEachList(B& b, F&& list)
    {
        list(b.textureIds, b.textureCount);
        list(b.textureDimensions, b.textureCount);
        list(b.textureBindPoints, b.textureCount);
        list(b.textureSamplerBindPoints, b.textureCount);
        list(b.builtinSamplerValues, b.builtinSamplerCount);
        list(b.builtinSamplerBindPoints, b.builtinSamplerCount);
        list(b.bufferHandles, b.bufferCount);
        list(b.bufferBindPoints, b.bufferCount);
        list(b.bufferDeviceValues, b.bufferCount);
        list(b.uavBufferHandles, b.uavCount);
        list(b.uavTextureIds, b.uavCount);
        list(b.uavTextureDimensions, b.uavCount);
        list(b.uavMipLevels, b.uavCount);
        list(b.uavBindPoints, b.uavCount);
        list(b.uavDeviceValues, b.uavCount);
    }
    static void Write(ThreadedStreamBuffer& stream, const ComputeResourceBindings& bindings)
    {
        // The last list that streams: the lists before it that sit in the
        // ring are gathered.
        int last = -1, index = 0;
        ForEachList(bindings, [&](auto* data, int32_t count) {
            if (IsStreamedCopy(stream, count > 0 ? (uint32_t)count * (uint32_t)sizeof(*data) : 0u))
                last = index;
            ++index;
        });
        index = 0;
        ForEachList(bindings, [&](auto* data, int32_t count) {
            WriteStreamCopy(stream, data, count > 0 ? (uint32_t)count * (uint32_t)sizeof(*data) : 0u, index++ < last);
        });
    }
    static void Read(ThreadedStreamBuffer& stream, ComputeResourceBindings& bindings)
    {
        ForEachList(bindings, [&](auto*& data, int32_t) { data = ReadStreamCopy<std::remove_reference_t<decltype(data)>>(stream); });
    }
};

// A copied record whose nested arrays the render thread points at their
// copies; it stands for the pointer the device is given.
template<typename T>
struct GfxCopiedRecord
{
    T value{};
    bool present = false;
    operator const T*() const { return present ? &value : nullptr; }
};

// The bytes that copied parameter I of operation No takes.
template<int No, size_t I, typename Params, typename Arguments>
inline uint32_t CopiedArgBytes(const Arguments& arguments)
{
    using Copy = GfxCopiedParam<No, I>;
    using E = GfxCopiedElement<std::tuple_element_t<I, Params>>;
    constexpr uint32_t element = Copy::kElementBytes != 0 ? Copy::kElementBytes : (uint32_t)sizeof(std::conditional_t<std::is_void_v<E>, uint8_t, E>);
    uint64_t count = 1;
    if constexpr (Copy::kCount >= 0)
    {
        const auto n = std::get<Copy::kCount>(arguments);
        count = n > 0 ? (uint64_t)n : 0;
    }
    return (uint32_t)(count * element);
}

// Whether parameter I of operation No is a copy that streams.
template<int No, size_t I, typename Params, typename Arguments>
inline bool CopiedArgStreams(const ThreadedStreamBuffer& stream, const Arguments& arguments)
{
    if constexpr (GfxCopiedParam<No, I>::kCopied)
    {
        // A record's own copies follow it; one that comes first has no
        // earlier copies to protect.
        static_assert(!GfxNestedCopies<GfxCopiedElement<std::tuple_element_t<I, Params>>>::kAny || I == 0,
                      "a copied record with copies of its own comes first");
        return std::get<I>(arguments) != nullptr && IsStreamedCopy(stream, CopiedArgBytes<No, I, Params>(arguments));
    }
    else
        return false;
}

// Parameter I of operation No written and read as the operation list says,
// copied when GfxCopiedParam says so; laterStreams: a later copy of the same
// command streams.
template<int No, size_t I, typename Params, typename Arguments>
inline void WriteOperationArg(ThreadedStreamBuffer& stream, const Arguments& arguments, bool byteBool, bool laterStreams)
{
    using P = std::tuple_element_t<I, Params>;
    using Copy = GfxCopiedParam<No, I>;
    if constexpr (Copy::kCopied)
    {
        using E = GfxCopiedElement<P>;
        const auto pointer = std::get<I>(arguments);
        WriteStreamCopy(stream, pointer, CopiedArgBytes<No, I, Params>(arguments), laterStreams);
        if constexpr (GfxNestedCopies<E>::kAny)
            if (pointer != nullptr)
                GfxNestedCopies<E>::Write(stream, *pointer);
    }
    else
    {
        (void)laterStreams;
        GfxStreamArg<P>::Write(stream, std::get<I>(arguments), byteBool);
    }
}

template<int No, size_t I, typename Params>
inline auto ReadOperationArg(ThreadedStreamBuffer& stream, bool byteBool)
{
    using P = std::tuple_element_t<I, Params>;
    using E = GfxCopiedElement<P>;
    if constexpr (GfxCopiedParam<No, I>::kCopied && GfxNestedCopies<E>::kAny)
    {
        GfxCopiedRecord<E> record;
        if (const E* copy = ReadStreamCopy<const E*>(stream))
        {
            std::memcpy(static_cast<void*>(&record.value), copy, sizeof(E));
            record.present = true;
            GfxNestedCopies<E>::Read(stream, record.value);
        }
        return record;
    }
    else if constexpr (GfxCopiedParam<No, I>::kCopied)
        return ReadStreamCopy<std::remove_cv_t<P>>(stream);
    else
        return GfxStreamArg<P>::Read(stream, byteBool);
}
