#pragma once

// Values packed into little-endian bit streams of chosen widths (value j of
// width b at bits j*b .. j*b+b-1): floats quantised over their range, plain
// integers, and unit quaternions in 32 bits (the largest component's index
// and sign, the other three in 9 or 10 bits). Compressed meshes store their
// channels this way and compressed rotation curves their times, rotations
// and slopes. Each stored form is a "PackedBitVector" of its own shape.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};

    void Pack(const float* values, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t chunkCount, int32_t bitSize,
              bool adjustBitSize);
    // chunkCount -1: every item.
    void Unpack(float* destination, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t startItem = 0,
                int32_t chunkCount = -1) const;
    // The bit size within 24 and the bytes holding every item.
    bool IsSound() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};

    void Pack(const uint32_t* values, uint32_t count);
    void Pack(const uint16_t* values, uint32_t count);
    void Unpack(uint32_t* destination) const;
    void Unpack(uint16_t* destination) const;
    bool IsSound() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};

    // Four floats x, y, z, w per quaternion.
    void Pack(const float* quaternions, uint32_t count);
    void Unpack(float* destination) const;
    // The bytes holding every item (32 bits each).
    bool IsSound() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void PackedBitVectorFloat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedBitVectorInt::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedBitVectorQuat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
}
