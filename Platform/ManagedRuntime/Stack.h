// System.Collections.Stack: the non-generic last-in, first-out collection of
// object references. Not sealed: engine code derives from it.
#pragma once

#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class Stack : public Object
{
    MRT_CLASS(Stack, Object)
public:
    Stack() = default;

    int32_t Count() const noexcept { return static_cast<int32_t>(m_Items.size()); }
    void Push(const Ref<Object>& item) { m_Items.push_back(item); }
    // Both throw InvalidOperationException on an empty stack.
    Ref<Object> Pop()
    {
        ThrowIfEmpty();
        Ref<Object> top = m_Items.back();
        m_Items.pop_back();
        return top;
    }
    Ref<Object> Peek() const
    {
        ThrowIfEmpty();
        return m_Items.back();
    }
    void Clear() noexcept { m_Items.clear(); }
    // By Equals, as the class library compares; null matches null.
    bool Contains(const Ref<Object>& item) const
    {
        for (const Ref<Object>& held : m_Items)
            if (held == item || (held && item && held->Equals(item.Get())))
                return true;
        return false;
    }

private:
    void ThrowIfEmpty() const
    {
        if (m_Items.empty())
            Throw<InvalidOperationException>("Stack empty.");
    }
    std::vector<Ref<Object>> m_Items;
};

} // namespace mrt
