#pragma once

// A 32-bit mask. Masks stored at version 1 held 16 bits; bit 5 set there
// meant "everything", so such masks read back with the upper half set.

#include <cstdint>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kFieldMetaBitField | kFieldMetaRecorded);
        if (transfer.IsReading() && transfer.IsVersion(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
