#pragma once

// Quantised mesh storage: positions, texture coordinates, normals,
// tangents, colours, skin weights and indices packed into little-endian bit
// streams of chosen widths (value j of width b at bits j*b .. j*b+b-1).

#include <cstdint>

#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Utilities/DynamicArray.h"

class Mesh;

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
