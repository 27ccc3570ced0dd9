#pragma once

// Integer box given by its minimum corner and its size per axis.

#include "Runtime/Math/Vector3Int.h"

struct BoundsInt
{
    int3_storage m_Position;
    int3_storage m_Size;

    constexpr BoundsInt() = default;
    constexpr BoundsInt(const int3_storage& position, const int3_storage& size) : m_Position(position), m_Size(size) {}

    friend bool operator==(const BoundsInt& a, const BoundsInt& b) { return a.m_Position == b.m_Position && a.m_Size == b.m_Size; }
    friend bool operator!=(const BoundsInt& a, const BoundsInt& b) { return !(a == b); }

    static const char* GetTypeString() { return "BoundsInt"; }
    // The box's own node keeps the caller's flags; the two corners are flow style.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
    }
};
