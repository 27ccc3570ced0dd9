#pragma once

// Distances in from each edge of a rectangle: borders, margins, padding.
// Copied byte for byte, so it stays four plain ints.

#include <cstdint>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct RectOffset
{
    int32_t m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;

    constexpr RectOffset() = default;
    constexpr RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom)
        : m_Left(left), m_Right(right), m_Top(top), m_Bottom(bottom) {}

    friend bool operator==(const RectOffset& a, const RectOffset& b)
    {
        return a.m_Left == b.m_Left && a.m_Right == b.m_Right && a.m_Top == b.m_Top && a.m_Bottom == b.m_Bottom;
    }
    friend bool operator!=(const RectOffset& a, const RectOffset& b) { return !(a == b); }

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Left);
        TRANSFER(m_Right);
        TRANSFER(m_Top);
        TRANSFER(m_Bottom);
    }
};
