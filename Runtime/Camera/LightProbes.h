#pragma once

// The scene's baked light-probe asset: probe positions, their
// tetrahedralisation (inner tetrahedra and outer cells that open to infinity
// along the hull rays), the probe sets, the baked coefficients and the
// per-probe occlusion of up to four shadow-mask lights. Read-only at run time
// apart from the realtime coefficients that global illumination lends it.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/SphericalHarmonicsTransfer.h"
#include "Runtime/Math/Matrix3x4.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/serialize/SerializeTraits.h"

// The global callback list invoked after every transfer pass and every
// change of the realtime coefficients (listeners refresh cached probe data).
inline constexpr size_t kGlobalCallbackLightProbesUpdated = 74;

// A cell of the tetrahedralisation. An outer cell has a negative fourth
// index: -1 when its boundary is found by a cubic, any other value by a
// quadratic; its fourth neighbour is the inner tetrahedron across the hull
// triangle. Inner cells' matrices map (point - vertex 3) to the first three
// weights; outer cells' give the polynomial's coefficients at the point.
struct Tetrahedron
{
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {0, 0, 0, 0};
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra{kMemDynamicArray};
    // By probe index: the direction an outer cell extends along from that
    // hull probe.
    dynamic_array<Vector3f> m_HullRays{kMemDynamicArray};

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Hash);
        TRANSFER(m_Offset);
        TRANSFER(m_Size);
    }
};

struct ProbeSetIndexMapEntry
{
    Hash128 first;
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

// Stored as a "map"; held as its pairs in file order.
struct ProbeSetIndexMap : dynamic_array<ProbeSetIndexMapEntry>
{
    ProbeSetIndexMap() : dynamic_array<ProbeSetIndexMapEntry>(kMemGI) {}
};

template<>
struct SerializeContainerTraits<ProbeSetIndexMap>
{
    static constexpr bool kIsContainer = true;
    typedef ProbeSetIndexMapEntry value_type;
    static const char* GetTypeString() { return "map"; }
    static void Resize(ProbeSetIndexMap& c, size_t n) { c.resize_initialized(n); }
};

// Stored with its count, always four on write.
template<class T>
struct LightProbeStaticVector : std::vector<T>
{
};

template<class T>
struct SerializeContainerTraits<LightProbeStaticVector<T> >
{
    static constexpr bool kIsContainer = true;
    typedef T value_type;
    static const char* GetTypeString() { return "staticvector"; }
    static void Resize(LightProbeStaticVector<T>& c, size_t n) { c.resize(n); }
};

// Up to four shadow-mask lights a probe knows the occlusion of.
struct LightProbeOcclusion
{
    int32_t m_ProbeOcclusionLightIndex[4] = {-1, -1, -1, -1};
    float m_Occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t m_OcclusionMaskChannel[4] = {-1, -1, -1, -1};

    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Stored row by row ("e00" .. "e23"); memory is column-major.
template<>
struct SerializeTraits<Matrix3x4f>
{
    static const char* GetTypeString() { return "Matrix3x4f"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(Matrix3x4f& m, TransferFunction& transfer)
    {
        static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                               "e12", "e13", "e20", "e21", "e22", "e23"};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m.Get(row, column), kNames[row * 4 + column]);
    }
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemGI};
    dynamic_array<Vector3f> m_Positions{kMemGI};
    // Probe sets outside the tetrahedralisation; nothing here reads it.
    ProbeSetIndexMap m_NonTetrahedralizedProbeSetIndexMap;

    uint32_t GetProbeCount() const { return (uint32_t)m_Positions.size(); }
    int32_t GetTetrahedronCount() const { return (int32_t)m_Tetrahedralization.m_Tetrahedra.size(); }
    // Walks from the given cell to the one holding the point, writes that
    // cell back and its four weights (an outer cell's fourth is 0). A start
    // outside the cells begins at cell 0. A walk that does not settle ends
    // with the last weights, which may hold a negative value; an index
    // outside the arrays ends it too.
    void GetInterpolationWeights(const Vector3f& point, int32_t& tetrahedronIndex, float weights[4]) const;
    // The four weights of the point in one cell; false for a cell outside
    // the arrays or with an index outside them.
    bool GetCellWeights(int32_t cell, const Vector3f& point, float weights[4]) const;

    static const char* GetTypeString() { return "LightProbeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    DECLARE_RUNTIME_TYPE(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LightProbes(MemLabelId label);
    ~LightProbes() override;

    // Takes an array of one entry per probe, or null to detach; an array of
    // another size is ignored. The owner keeps the array alive while set.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    int32_t GetProbeCount() const { return (int32_t)m_Data.GetProbeCount(); }
    int32_t GetTetrahedronCount() const { return m_Data.GetTetrahedronCount(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemDynamicArray};
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion{kMemDynamicArray};

private:
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
};

// The ray parameter at which an outer cell's triangle, moved out along the
// hull rays, passes through the point: the smallest root >= 0 of
// t^3 + a t^2 + b t + c (the largest root when none is), and the root of
// a t^2 + b t + c.
double SolveLightProbeCubic(double a, double b, double c);
float SolveLightProbeQuadratic(float a, float b, float c);
// The weights of a point in an outer cell: (0, 0, 0, -1) on the inner side
// of its hull face.
void GetOuterCellWeights(const LightProbeData& data, const Tetrahedron& cell, const Vector3f& point, float weights[4]);

// The light probes the current scene's lightmap settings refer to, or null.
LightProbes* GetSceneLightProbes();

// Probe sets by hash, sorted for lookup; built by global illumination.
struct ProbeSetHashMap
{
    struct Entry
    {
        Hash128 key;
        ProbeSetIndex index;
    };
    std::vector<Entry> entries;

    // The offset of the set with that hash, or -1.
    int32_t FindOffset(const Hash128& hash) const;
};
void BuildProbeSetHashMap(const LightProbeData& data, ProbeSetHashMap& out);

void RegisterLightProbesType();
