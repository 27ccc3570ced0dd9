/*
 * Integer triple with indexed access, exact comparison and a template that hands its components to
 * a serialization visitor as named fields.
 */
#pragma once

// Three 32-bit ints x, y, z: the stored form of integer 3D vectors.

#include <cstdint>

#include "Runtime/Math/Vector2Int.h"

struct int3_storage
{
    int32_t x = 0, y = 0, z = 0;

    constexpr int3_storage() = default;
    constexpr int3_storage(int32_t inX, int32_t inY, int32_t inZ) : x(inX), y(inY), z(inZ) {}

    // Counts from x, so i must be 0, 1 or 2.
    int32_t& operator[](int i) { return (&x)[i]; }
    const int32_t& operator[](int i) const { return (&x)[i]; }

    friend bool operator==(const int3_storage& a, const int3_storage& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(const int3_storage& a, const int3_storage& b) { return !(a == b); }

    static const char* GetTypeString() { return "int3_storage"; }
    // The visitor receives the fields in this order under these names; renaming or reordering them
    // changes what it is given.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        MarkTransferNodeFlowStyle(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
