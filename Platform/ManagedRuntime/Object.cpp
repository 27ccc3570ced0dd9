#include "Platform/ManagedRuntime/Object.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

namespace {
struct Construction
{
    void* address = nullptr;
    ClassInfo* klass = nullptr;
};
// Objects being made on this thread, innermost last. A constructor's
// arguments may make objects of their own before its Object part runs.
thread_local std::vector<Construction> t_Constructions;

// Small objects come and go by the thousand each frame (tween steps, states,
// delegates): each thread keeps the blocks it freed, by size, and hands them
// out again before asking the heap. Under a sanitizer every block goes back
// to the heap, so use after free and leaks stay visible.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VZ_ADDRESS_SANITIZER) || defined(VZ_THREAD_SANITIZER)
#define MRT_OBJECT_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MRT_OBJECT_BLOCK_CACHE 0
#endif
#endif
#ifndef MRT_OBJECT_BLOCK_CACHE
#define MRT_OBJECT_BLOCK_CACHE 1
#endif

#if MRT_OBJECT_BLOCK_CACHE
// A build that instruments only some folders compiles this file plain, yet
// its program may carry a sanitizer's runtime: the runtime is asked, and
// under it every block goes back to the heap as above.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));
const bool g_BlocksToHeap = &__asan_init != nullptr || &__tsan_init != nullptr;

// Blocks of up to kLargestCachedBlock bytes (prefix included), in classes of
// kBlockClassBytes; each class keeps at most kCachedBytesPerClass bytes.
constexpr size_t kBlockClassBytes = 16;
constexpr size_t kLargestCachedBlock = 512;
constexpr size_t kBlockClasses = kLargestCachedBlock / kBlockClassBytes;
constexpr size_t kCachedBytesPerClass = 64 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

// Trivially destructible, so a block freed by a later thread-exit destructor
// still finds it; `closed` sends such late blocks to the heap.
struct BlockCache
{
    FreeBlock* heads[kBlockClasses];
    uint32_t counts[kBlockClasses];
    bool closed;
};
thread_local BlockCache t_Blocks;

// Empties the thread's cache when the thread ends.
struct BlockCacheDrain
{
    bool armed = false;
    ~BlockCacheDrain()
    {
        t_Blocks.closed = true;
        for (size_t c = 0; c < kBlockClasses; ++c)
            while (FreeBlock* b = t_Blocks.heads[c])
            {
                t_Blocks.heads[c] = b->next;
                std::free(b);
            }
    }
};
thread_local BlockCacheDrain t_BlockDrain;

// The class of a block of `total` bytes, or kBlockClasses when it is not kept.
inline size_t BlockClassOf(size_t total)
{
    return total <= kLargestCachedBlock ? (total + kBlockClassBytes - 1) / kBlockClassBytes - 1 : kBlockClasses;
}
#endif
} // namespace

namespace detail {

void* AllocateObject(size_t size)
{
    size_t total = sizeof(ObjectPrefix) + size;
    void* raw = nullptr;
#if MRT_OBJECT_BLOCK_CACHE
    const size_t blockClass = BlockClassOf(total);
    if (blockClass < kBlockClasses && !g_BlocksToHeap)
    {
        total = (blockClass + 1) * kBlockClassBytes;
        BlockCache& cache = t_Blocks;
        if (FreeBlock* b = cache.heads[blockClass])
        {
            cache.heads[blockClass] = b->next;
            --cache.counts[blockClass];
            std::memset(static_cast<void*>(b), 0, total);
            raw = b;
        }
    }
#endif
    if (!raw)
        raw = std::calloc(1, total);
    if (!raw)
        throw std::bad_alloc();
    auto* prefix = static_cast<ObjectPrefix*>(raw);
    ::new (&prefix->strong) Atomic<int32_t>(1);
    ::new (&prefix->weak) Atomic<int32_t>(1);
    prefix->reserved = total;
    return static_cast<char*>(raw) + sizeof(ObjectPrefix);
}

void FreeObjectMemory(void* object)
{
    void* raw = static_cast<char*>(object) - sizeof(ObjectPrefix);
#if MRT_OBJECT_BLOCK_CACHE
    const size_t blockClass = BlockClassOf(static_cast<ObjectPrefix*>(raw)->reserved);
    if (blockClass < kBlockClasses && !g_BlocksToHeap)
    {
        BlockCache& cache = t_Blocks;
        if (!cache.closed && cache.counts[blockClass] < kCachedBytesPerClass / ((blockClass + 1) * kBlockClassBytes))
        {
            if (!t_BlockDrain.armed)
                t_BlockDrain.armed = true;
            auto* b = static_cast<FreeBlock*>(raw);
            b->next = cache.heads[blockClass];
            cache.heads[blockClass] = b;
            ++cache.counts[blockClass];
            return;
        }
    }
#endif
    std::free(raw);
}

void BeginConstruct(void* address, ClassInfo* klass) { t_Constructions.push_back({address, klass}); }

void AbortConstruct(void* address)
{
    if (!t_Constructions.empty() && t_Constructions.back().address == address)
        t_Constructions.pop_back();
}

void DestroyObject(Object* object)
{
    object->~Object();
    ReleaseWeak(object);
}

bool TryRetain(Object* o) noexcept
{
    auto& strong = PrefixOf(o)->strong;
    int32_t n = strong.LoadRelaxed();
    while (n > 0)
        if (strong.CompareExchangeWeak(n, n + 1))
            return true;
    return false;
}

void RetainWeak(Object* o) noexcept { PrefixOf(o)->weak.AddRelaxed(1); }

void ReleaseWeak(Object* o) noexcept
{
    if (PrefixOf(o)->weak.SubtractAcquireRelease(1) == 1)
        FreeObjectMemory(o);
}

void EnsureCoreLibrary() { CoreLibrary(); }

void ThrowUnregistered(const std::type_info& type)
{
    Throw<InvalidOperationException>(std::string("no managed class is registered for C++ type ") + type.name());
}

Ref<String> ClassFullName(const ClassInfo* klass)
{
    return klass ? String::FromUtf8(klass->FullName()) : String::FromUtf8("System.Object");
}

Ref<String> EnumToString(ClassInfo* klass, int64_t value, std::u16string_view format)
{
    if (format == u"D" || format == u"d")
        return String::New(FormatInteger(value, 8, u""));
    if (format == u"X" || format == u"x")
        return String::New(FormatInteger(value, klass->ValueSize(), u"X8"));
    for (const auto& [name, v] : klass->EnumValues())
        if (v == value)
            return String::FromUtf8(name);
    if (klass->HasAttribute(TypeOf<FlagsAttribute>::Get()) && value != 0)
    {
        std::string out;
        int64_t rest = value;
        for (const auto& [name, v] : klass->EnumValues())
            if (v != 0 && (rest & v) == v)
            {
                out += out.empty() ? name : ", " + name;
                rest &= ~v;
            }
        if (rest == 0)
            return String::FromUtf8(out);
    }
    return String::New(FormatInteger(value, 8, u""));
}

} // namespace detail

Object::Object()
{
    // Objects are made by mrt::New, with mrt::Object as their first base;
    // anything else (a stack object, a copy) would have no counts.
    if (t_Constructions.empty() || t_Constructions.back().address != static_cast<void*>(this))
        Throw<InvalidOperationException>("managed objects are made only by mrt::New");
    m_Class = t_Constructions.back().klass;
    t_Constructions.pop_back();
}

Object::~Object() = default;

int32_t Object::GetHashCode() const
{
    auto v = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>((v >> 4) ^ (v >> 36));
}

Ref<String> Object::ToString() const { return detail::ClassFullName(m_Class); }
Ref<String> Object::ToString(const Ref<String>&) const { return ToString(); }

void ThrowNullReference() { Throw<NullReferenceException>(); }

void ThrowInvalidCast(const Object* obj, const std::type_info& target)
{
    std::string from = obj && obj->GetClass() ? obj->GetClass()->FullName() : std::string("null");
    Throw<InvalidCastException>("Specified cast is not valid: " + from + " is not " + target.name());
}

void ThrowUnboxMismatch(const Object* obj, ClassInfo* expected)
{
    std::string from = obj->GetClass() ? obj->GetClass()->FullName() : std::string("?");
    Throw<InvalidCastException>("Specified cast is not valid: " + from + " is not " + expected->FullName());
}

} // namespace mrt
