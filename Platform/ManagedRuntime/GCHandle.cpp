#include "Platform/ManagedRuntime/GCHandle.h"

#include <mutex>
#include <vector>

namespace mrt {

namespace {

// Handle = (generation << 24) | (slot index + 1). The generation makes a
// freed handle stale even after its slot is reused.
constexpr uint32_t kIndexBits = 24;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

struct Slot
{
    Ref<Object> strong;
    WeakRef<Object> weak;
    uint8_t generation = 1;
    bool used = false;
    bool isWeak = false;
};

struct Table
{
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    uint32_t count = 0;

    Slot* Find(uint32_t handle)
    {
        uint32_t index = (handle & kIndexMask);
        if (index == 0 || index > slots.size())
            return nullptr;
        Slot& s = slots[index - 1];
        if (!s.used || s.generation != (handle >> kIndexBits))
            return nullptr;
        return &s;
    }

    uint32_t Add(const Ref<Object>& obj, bool weak)
    {
        if (!obj)
            return GCHandle::kNone;
        std::lock_guard<std::mutex> lock(mutex);
        uint32_t index;
        if (!freeList.empty())
        {
            index = freeList.back();
            freeList.pop_back();
        }
        else
        {
            if (slots.size() >= kIndexMask)
                return GCHandle::kNone;
            slots.emplace_back();
            index = static_cast<uint32_t>(slots.size() - 1);
        }
        Slot& s = slots[index];
        s.used = true;
        s.isWeak = weak;
        if (weak)
            s.weak = obj;
        else
            s.strong = obj;
        ++count;
        return (static_cast<uint32_t>(s.generation) << kIndexBits) | (index + 1);
    }
};

Table& GetTable()
{
    static Table* t = new Table();
    return *t;
}

} // namespace

uint32_t GCHandle::NewStrong(const Ref<Object>& obj) { return GetTable().Add(obj, false); }
uint32_t GCHandle::NewWeak(const Ref<Object>& obj) { return GetTable().Add(obj, true); }

Ref<Object> GCHandle::GetTarget(uint32_t handle)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    Slot* s = t.Find(handle);
    if (!s)
        return nullptr;
    return s->isWeak ? s->weak.Lock() : s->strong;
}

bool GCHandle::IsWeak(uint32_t handle)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    Slot* s = t.Find(handle);
    return s && s->isWeak;
}

void GCHandle::Free(uint32_t handle)
{
    Table& t = GetTable();
    Ref<Object> dying;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        Slot* s = t.Find(handle);
        if (!s)
            return;
        // The object may die here; let it die outside the lock, since its
        // destructor may use handles itself.
        dying = std::move(s->strong);
        s->weak.Reset();
        s->used = false;
        s->generation = static_cast<uint8_t>(s->generation == 255 ? 1 : s->generation + 1);
        t.freeList.push_back((handle & kIndexMask) - 1);
        --t.count;
    }
}

uint32_t GCHandle::Count()
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.count;
}

} // namespace mrt
