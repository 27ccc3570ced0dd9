#pragma once
// The GI kit's base: GUIDs, the installable allocation and message hooks, the
// growable array and the stream interface through which the kit's records are
// read and written. Depends on nothing of the engine; the engine installs its
// own allocator and log behind the hooks when the GI module starts.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Geo
{
// A 128-bit identifier: two 64-bit words, compared unsigned, first word first
// (the engine's Hash128 order, so the engine hands its hashes over bytewise).
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    friend bool operator==(const GeoGuid& x, const GeoGuid& y) { return x.A == y.A && x.B == y.B; }
    friend bool operator!=(const GeoGuid& x, const GeoGuid& y) { return !(x == y); }
    friend bool operator<(const GeoGuid& x, const GeoGuid& y) { return x.A != y.A ? x.A < y.A : x.B < y.B; }
    // Every bit set: the identifier of a record not read yet.
    static GeoGuid Invalid() { return GeoGuid{~uint64_t(0), ~uint64_t(0)}; }
};
static_assert(sizeof(GeoGuid) == 16, "a GeoGuid is 16 bytes");

// ---- Allocation ------------------------------------------------------------
// Every block the kit hands out or takes back goes through these hooks; `what`
// names the allocation for the installer's bookkeeping.
class IGeoMemory
{
public:
    virtual ~IGeoMemory() {}
    virtual void* MallocAligned(size_t size, size_t alignment, const char* file, int line, const char* what) = 0;
    virtual void FreeAligned(void* p, size_t alignment, const char* file, int line, const char* what) = 0;
};

// Installs the hooks; null goes back to the kit's own (the C library's aligned
// allocation). The installer keeps the object alive while it is installed.
void SetMemoryHooks(IGeoMemory* hooks);
IGeoMemory* GetMemoryHooks();

// Null when the size is 0 or the allocation fails.
void* AlignedMalloc(size_t size, size_t alignment, const char* file, int line, const char* what);
// Null is ignored.
void AlignedFree(void* p, const char* file, int line, const char* what);

#define GEO_ALIGNED_MALLOC(size, alignment, what) ::Geo::AlignedMalloc((size), (alignment), __FILE__, __LINE__, (what))
#define GEO_ALIGNED_FREE(p, what) ::Geo::AlignedFree((p), __FILE__, __LINE__, (what))

// Allocates and constructs one T through the hooks; null when out of memory.
template<class T, class... Args>
T* GeoNew(const char* what, Args&&... args)
{
    void* memory = AlignedMalloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), __FILE__, __LINE__, what);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template<class T>
void GeoDelete(T* object, const char* what)
{
    if (object == nullptr)
        return;
    object->~T();
    AlignedFree(object, __FILE__, __LINE__, what);
}

namespace testing
{
// The next `count` allocations through the hooks succeed, every one after them
// fails, until the call with -1 (the default) lets all succeed again.
void FailAllocationsAfter(int count);
}

// ---- Messages --------------------------------------------------------------
enum MessageType : int32_t
{
    kMessageInfo = 1,
    kMessageWarning = 8,
    kMessageError = 16,
};

typedef void (*MessageHandler)(int32_t type, const char* text, void* userData);
// Null silences the kit.
void SetMessageHandler(MessageHandler handler, void* userData);
void GeoPrintf(int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- Byte order ------------------------------------------------------------
// Files are written in the device's order (little-endian), so native data
// needs no conversion.
enum EndianMode : int32_t
{
    kEndianNative = 0,
};
template<class T>
inline void ConvertEndian(EndianMode, T&)
{
}

// ---- Growable array --------------------------------------------------------
// Three pointers: data, capacity end, end. Elements are plain data.
template<class T>
class GeoArray
{
public:
    GeoArray() = default;
    ~GeoArray()
    {
        m_End = m_Data;
        AlignedFree(m_Data, __FILE__, __LINE__, "m_Data");
        m_Data = nullptr;
        m_CapacityEnd = nullptr;
    }
    GeoArray(const GeoArray&) = delete;
    GeoArray& operator=(const GeoArray&) = delete;

    // Reserves room for initCapacity elements; false (with a kit error) when
    // the allocation fails, leaving the array empty.
    bool Init(int32_t initCapacity)
    {
        if (initCapacity <= 0)
        {
            m_Data = m_CapacityEnd = m_End = nullptr;
            return true;
        }
        const size_t bytes = size_t(initCapacity) * sizeof(T);
        T* block = static_cast<T*>(AlignedMalloc(bytes, alignof(T), __FILE__, __LINE__, "GeoArray::Init"));
        if (block == nullptr)
        {
            GeoPrintf(kMessageError, "Critical Error, unable to allocate %d bytes for %d objects in GeoArray::Init()",
                      int(bytes), int(initCapacity));
            m_Data = m_CapacityEnd = m_End = nullptr;
            return false;
        }
        m_Data = block;
        m_CapacityEnd = block + initCapacity;
        m_End = block;
        return true;
    }

    // Appends within the capacity; false when the array is full.
    bool Push(const T& value)
    {
        if (m_End == m_CapacityEnd)
            return false;
        *m_End++ = value;
        return true;
    }

    int32_t GetSize() const { return int32_t(m_End - m_Data); }
    int32_t GetCapacity() const { return int32_t(m_CapacityEnd - m_Data); }
    T* GetArray() { return m_Data; }
    const T* GetArray() const { return m_Data; }
    T& operator[](int32_t i) { return m_Data[i]; }
    const T& operator[](int32_t i) const { return m_Data[i]; }
    T* Data() const { return m_Data; }
    T* CapacityEnd() const { return m_CapacityEnd; }
    T* End() const { return m_End; }

private:
    T* m_Data = nullptr;
    T* m_CapacityEnd = nullptr;
    T* m_End = nullptr;
};

// A byte buffer that grows by doubling, for reading a stream to its end.
class GeoByteBuffer
{
public:
    GeoByteBuffer() = default;
    ~GeoByteBuffer() { AlignedFree(m_Data, __FILE__, __LINE__, "GeoByteBuffer"); }
    GeoByteBuffer(const GeoByteBuffer&) = delete;
    GeoByteBuffer& operator=(const GeoByteBuffer&) = delete;

    bool Append(const void* bytes, size_t size);
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

// ---- Streams ---------------------------------------------------------------
class IGeoStream
{
public:
    virtual ~IGeoStream() {}
    // Reads count elements of size bytes; returns count, or the number of
    // whole elements delivered when the data ends first (the stream is then at
    // its end and no longer ok), or 0 when a read fails.
    virtual size_t Read(void* destination, size_t size, size_t count) = 0;
    // Reads 1,024-byte pieces until the stream reports its end, keeping the
    // bytes of a short last piece. False when the stream failed before its end.
    virtual bool ReadToEnd(GeoByteBuffer& out);
    virtual uint64_t Tell() = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual bool IsEnd() = 0;
    virtual bool IsOk() = 0;
    virtual size_t Write(const void* source, size_t size, size_t count) = 0;
    // The bytes between the position and the end of the data, which bound
    // what a reader may allocate for stored counts; the largest value when a
    // stream cannot tell.
    virtual uint64_t BytesLeft() { return ~uint64_t(0); }
};

// A stream over bytes in memory: reads from a caller's buffer, writes into a
// growing buffer of its own. The kit's tests and tools use it.
class GeoMemoryStream : public IGeoStream
{
public:
    GeoMemoryStream() = default;
    GeoMemoryStream(const void* data, size_t size) : m_Source(static_cast<const uint8_t*>(data)), m_SourceSize(size) {}

    size_t Read(void* destination, size_t size, size_t count) override;
    uint64_t Tell() override { return m_Position; }
    bool Seek(uint64_t position) override { m_Position = position; return true; }
    bool IsEnd() override { return m_End; }
    bool IsOk() override { return m_Ok; }
    size_t Write(const void* source, size_t size, size_t count) override;
    uint64_t BytesLeft() override { return m_Position < m_SourceSize ? m_SourceSize - m_Position : 0; }

    const GeoByteBuffer& Written() const { return m_Written; }

private:
    const uint8_t* m_Source = nullptr;
    size_t m_SourceSize = 0;
    GeoByteBuffer m_Written;
    uint64_t m_Position = 0;
    bool m_Ok = true;
    bool m_End = false;
};
} // namespace Geo
