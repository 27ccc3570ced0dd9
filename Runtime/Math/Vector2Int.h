#pragma once

// Two 32-bit ints x, y: the stored form of integer 2D vectors.

#include <cstdint>

#include "Runtime/BaseClasses/TransferFlags.h"

// Marks the value's own node as flow style when the visitor builds a type
// tree; the other visitors have no node flags to set.
template<class TransferFunction>
inline void MarkTransferNodeFlowStyle(TransferFunction& transfer)
{
    if constexpr (requires { transfer.AddMetaFlags(0u); })
        transfer.AddMetaFlags(kFieldMetaFlowStyle);
}

struct int2_storage
{
    int32_t x = 0, y = 0;

    constexpr int2_storage() = default;
    constexpr int2_storage(int32_t inX, int32_t inY) : x(inX), y(inY) {}

    int32_t& operator[](int i) { return (&x)[i]; }
    const int32_t& operator[](int i) const { return (&x)[i]; }

    friend bool operator==(const int2_storage& a, const int2_storage& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const int2_storage& a, const int2_storage& b) { return !(a == b); }

    static const char* GetTypeString() { return "int2_storage"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        MarkTransferNodeFlowStyle(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
