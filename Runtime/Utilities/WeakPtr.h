#pragma once

// Weak pointers: the tracked object creates one shared block (reference count
// 1, held by the object itself) that names it as the target; weak pointers
// share the block and reach the target through it, so a destroyed target can
// clear the block and every weak pointer then sees null. References are
// counted atomically, so weak pointers may be released on any thread.

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    virtual ~WeakPtrSharedData() {}

    WeakPtrSharedData(const WeakPtrSharedData&) = delete;
    WeakPtrSharedData& operator=(const WeakPtrSharedData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last reference destroys the block and frees it
    // with the label recorded at construction.
    void Release();

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // A block of type T built in memory of the given label.
    template<class T, class... Args>
    static T* Create(MemLabelId label, Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16);
        return new (memory) T(label, std::forward<Args>(args)...);
    }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};

template<class T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelId label, T* target) : WeakPtrSharedData(label), m_Target(target) {}

        T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
        // Called by the target when it goes away.
        void ClearTarget() { m_Target.store(nullptr, std::memory_order_release); }

    private:
        std::atomic<T*> m_Target;
    };

    WeakPtr() : m_Data(nullptr) {}
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    ~WeakPtr() { Reset(); }

    WeakPtr& operator=(WeakPtr other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        return *this;
    }

    void Reset()
    {
        if (m_Data)
        {
            m_Data->Release();
            m_Data = nullptr;
        }
    }

    T* Get() const { return m_Data ? m_Data->GetTarget() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data;
};
