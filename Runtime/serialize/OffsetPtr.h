#pragma once

// A pointer stored as the signed distance from its own position to its
// target, so a blob of structures holding them can be copied or mapped
// anywhere and used in place. 0 is null.

#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0) {}
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + (intptr_t)m_Offset);
    }
    void Set(const T* target)
    {
        m_Offset = target ? (int64_t)(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // The object model's streams hold the target in place of the offset;
    // each visitor says how (a reader makes a missing target first).
    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferOffsetPtrTarget(*this); }

private:
    int64_t m_Offset;
};
