#pragma once

// The curves of a legacy component's clips as one set, and that set bound
// to the component's hierarchy: each distinct (path, type, attribute,
// script) gets one bound record, and the transforms whose local values are
// animated are collected so their hierarchies can be reported as changed.

#include <cstdint>
#include <unordered_map>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;
struct RuntimeTypeRecord;

struct LegacyCurveID
{
    core::string path;
    const RuntimeTypeRecord* type = nullptr;
    core::string attribute;
    InstanceID script = 0;
};

// Insertion-ordered set of curve ids: each entry's index is its bound
// curve's index.
class LegacyCurveIDSet
{
public:
    LegacyCurveIDSet();
    // The index of the id, added when new.
    int Insert(const LegacyCurveID& id);
    // -1 when absent.
    int Find(const LegacyCurveID& id) const;
    size_t size() const { return m_IDs.size(); }
    const LegacyCurveID& operator[](size_t i) const { return m_IDs[i]; }

private:
    static uint64_t Key(const LegacyCurveID& id);
    dynamic_array<LegacyCurveID> m_IDs;
    std::unordered_multimap<uint64_t, int> m_Index;
};

// A bound curve of a legacy component; bit i of the state mask is set when
// active state i has a curve for it.
struct LegacyBoundCurve : BoundCurve
{
    uint32_t stateMask = 0;
};

// Binds every curve of the set below root (records of curves that bind
// nothing keep kind 0) and lists the animated transforms: marked ones, not
// their children.
void BindLegacyCurves(const LegacyCurveIDSet& set, Transform& root, dynamic_array<LegacyBoundCurve>& bound,
                      dynamic_array<Transform*>& animated);

// Writes one sampled value of a non-transform kind. Material kinds go to
// the installed material writer (none: nothing is written).
typedef bool (*MaterialCurveWriter)(const BoundCurve& record, float value);
void SetMaterialCurveWriter(MaterialCurveWriter writer);
bool SetMaterialCurveValue(const BoundCurve& record, float value);
