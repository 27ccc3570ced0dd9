#pragma once

// Quantised mesh storage: positions, texture coordinates, normals,
// tangents, colours, skin weights and indices packed into little-endian bit
// streams of chosen widths (value j of width b at bits j*b .. j*b+b-1).

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class Mesh;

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
};

struct MeshCompressionSettings
{
    int32_t positionBits;
    int32_t normalBits;
    int32_t uvBits;
    int32_t colorBits;
};
MeshCompressionSettings GetMeshCompressionSettings(uint32_t level);

class CompressedMesh
{
public:
    void Compress(Mesh& mesh, const MeshCompressionSettings& settings);
    // Logs "Corrupt compressed mesh" and changes nothing when the streams do
    // not fit together.
    void Decompress(Mesh& mesh) const;
    bool IsConsistent() const;
    // IsConsistent plus the bounds that keep the unpacking inside its data.
    bool IsSound() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0;
};
