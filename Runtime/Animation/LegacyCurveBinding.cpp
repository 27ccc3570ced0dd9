/*
 * Resolves a set of legacy curve identities against a transform hierarchy and writes values to
 * bound material curves. LegacyCurveIDSet gives each distinct identity a dense index, and
 * BindLegacyCurves fills the bound record at that same index, choosing the binding route by the
 * curve's type. It also reports the topmost transforms that its transform curves marked as
 * animated. Values for material kinds go out through a writer that has to be installed first.
 */
#include "Runtime/Animation/LegacyCurveBinding.h"

#include <algorithm>

#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace legacy_curve_binding
{
MaterialCurveWriter s_MaterialWriter = nullptr;

const RuntimeTypeRecord* LegacyTypeNamed(const char* name)
{
    return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
}

// Compares the whole attribute, so a name with an axis suffix such as m_LocalPosition.x does not
// count.
bool IsTransformChannel(const core::string& attribute)
{
    return attribute == "m_LocalRotation" || attribute == "m_LocalEuler" || attribute == "m_LocalPosition" ||
           attribute == "m_LocalScale";
}

// Descends from transform and stops at the first marked one on each branch, so a marked descendant
// of a marked transform is not listed. With root > hip > knee and both hip and knee marked, out
// receives only hip.
void CollectAnimated(Transform& transform, const dynamic_array<Transform*>& marked, dynamic_array<Transform*>& out)
{
    if (std::find(marked.begin(), marked.end(), &transform) != marked.end())
    {
        out.push_back(&transform);
        return;
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild((int)i))
            CollectAnimated(*child, marked, out);
}
} // namespace legacy_curve_binding

LegacyCurveIDSet::LegacyCurveIDSet() : m_IDs(kMemAnimation)
{
    m_Index.reserve(2048);
}

uint64_t LegacyCurveIDSet::Key(const LegacyCurveID& id)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (char c : id.path)
        mix((uint8_t)c);
    // Separates the two strings with a value no single byte can have: path "ab" with attribute "c"
    // and path "a" with attribute "bc" feed different sequences.
    mix(0x100);
    for (char c : id.attribute)
        mix((uint8_t)c);
    // The type enters by address, so keys hold only within the running process and must not be
    // stored.
    mix(reinterpret_cast<uintptr_t>(id.type));
    mix((uint32_t)id.script);
    return h;
}

// Different identities may share a key, so every entry under it is compared in full before its
// index is returned.
int LegacyCurveIDSet::Find(const LegacyCurveID& id) const
{
    auto range = m_Index.equal_range(Key(id));
    for (auto it = range.first; it != range.second; ++it)
    {
        const LegacyCurveID& other = m_IDs[it->second];
        if (other.type == id.type && other.script == id.script && other.path == id.path &&
            other.attribute == id.attribute)
            return it->second;
    }
    return -1;
}

// Indices follow the order of first insertion, and a duplicate gets the index it already has:
// inserting A, B, A answers 0, 1, 0.
int LegacyCurveIDSet::Insert(const LegacyCurveID& id)
{
    const int found = Find(id);
    if (found >= 0)
        return found;
    const int index = (int)m_IDs.size();
    m_IDs.push_back(id);
    m_Index.emplace(Key(id), index);
    return index;
}

// A curve that fails to bind is skipped with continue and keeps the default record from the
// resize, so bound always has set.size() entries and slot c belongs to set[c].
void BindLegacyCurves(const LegacyCurveIDSet& set, Transform& root, dynamic_array<LegacyBoundCurve>& bound,
                      dynamic_array<Transform*>& animated)
{
    using namespace legacy_curve_binding;
    bound.clear();
    bound.resize_initialized(set.size(), LegacyBoundCurve());
    animated.clear();
    dynamic_array<Transform*> marked(kMemTempAlloc);
    // These are null without a type registry. Curves with a null type are skipped before the
    // comparisons below, so a missing type matches no curve.
    const RuntimeTypeRecord* materialType = LegacyTypeNamed("Material");
    const RuntimeTypeRecord* rendererType = LegacyTypeNamed("Renderer");
    const RuntimeTypeRecord* animatorType = LegacyTypeNamed("Animator");
    bool marking = false;
    for (size_t c = 0; c < set.size(); ++c)
    {
        const LegacyCurveID& id = set[c];
        Transform* target = id.path.empty() ? &root : FindRelativeTransformWithPath(&root, id.path.c_str(), false);
        if (target == nullptr || id.type == nullptr)
            continue;
        GameObject* gameObject = target->GetGameObjectPtr();
        LegacyBoundCurve record;
        if (id.type == animatorType)
            continue;
        if (id.type == GameObject::GetTypeStatic())
        {
            if (gameObject == nullptr || !BindCurve(*gameObject, id.type, id.attribute, record))
                continue;
        }
        else if (id.type->IsDerivedFrom(Transform::GetTypeStatic()))
        {
            // A curve that binds nothing leaves the run's marking as it was.
            if (!BindCurve(*target, Transform::GetTypeStatic(), id.attribute, record))
                continue;
            // A run of transform curves after a marked one is marked too.
            if (marking || IsTransformChannel(id.attribute))
            {
                marking = true;
                if (std::find(marked.begin(), marked.end(), target) == marked.end())
                    marked.push_back(target);
            }
            else
                marking = false;
        }
        else if (id.type == materialType)
        {
            // Material curves bind through the Renderer component of the target, while the type
            // passed on stays the material's.
            Object* renderer = gameObject != nullptr && rendererType != nullptr
                                   ? static_cast<Object*>(gameObject->QueryComponentByType(rendererType))
                                   : nullptr;
            if (renderer == nullptr || !BindCurve(*renderer, id.type, id.attribute, record))
                continue;
        }
        else
        {
            if (gameObject == nullptr)
                continue;
            GenericBindingCache& cache = GetGenericBindingCache();
            GenericBinding binding;
            PPtr<Object> script;
            script.SetInstanceID(id.script);
            cache.CreateBinding(id.path, id.type, script, id.attribute, false, binding);
            BoundCurve generic;
            // A non-null answer alone is not enough: BindValue answers the float marker for
            // transform bindings without filling generic, so the record is checked for a kind or a
            // custom binding too.
            if (cache.BindValue(binding, *gameObject, generic) == nullptr ||
                (generic.kind == kBindUnbound && generic.customBinding == nullptr))
            {
                // Fields of components without a custom binding.
                Object* component = static_cast<Object*>(gameObject->QueryComponentByType(id.type));
                if (component == nullptr || !BindCurve(*component, id.type, id.attribute, record))
                    continue;
            }
            else
                static_cast<BoundCurve&>(record) = generic;
        }
        bound[c] = record;
    }
    // Runs after the loop because it needs the complete marked list; an ancestor may be marked by
    // a later curve than its descendant.
    CollectAnimated(root, marked, animated);
}

void SetMaterialCurveWriter(MaterialCurveWriter writer)
{
    legacy_curve_binding::s_MaterialWriter = writer;
}

// Custom bindings and kinds below kBindMaterialFloat take the ordinary float route. Kinds from
// kBindMaterialFloat to kBindMaterialScaleOffset, both included, go to the installed writer, which
// receives the record with its full kind. Higher kinds, or a missing writer, answer false and
// write nothing.
bool SetMaterialCurveValue(const BoundCurve& record, float value)
{
    const int32_t kind = MaterialBindingKindOf(record.kind);
    if (record.customBinding != nullptr || kind < kBindMaterialFloat)
        return SetBoundCurveFloat(record, value);
    if (kind > kBindMaterialScaleOffset || legacy_curve_binding::s_MaterialWriter == nullptr)
        return false;
    return legacy_curve_binding::s_MaterialWriter(record, value);
}
