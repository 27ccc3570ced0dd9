// Curves a script puts into a legacy clip, or takes out, while the game runs.

#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace animation_clip_curves
{
// The values index kFamilies, so the two must keep one order. kGeneric has no row there and must
// stay last, since FamilyOf loops up to it.
enum Family
{
    kRotation,
    kEuler,
    kPosition,
    kScale,
    kGeneric
};

struct FamilyInfo
{
    // Either spelling is matched as a prefix, so "localEulerAngles.z" falls under "localEuler".
    const char* names[2];
    const char* components;
    float defaultValue;
    // When false, only Transform itself is accepted, and the same property on a class derived from
    // it becomes a generic float curve.
    bool derivedClasses;
    const char* removalStart;
    const char* removalEnd;
};

const FamilyInfo kFamilies[] = {
    {{"m_LocalRotation", "localRotation"}, "xyzw", 0, true, "Can't remove individual animation rotation curve ",
     " you must remove the entire animation curve with m_LocalRotation."},
    {{"m_LocalEuler", "localEuler"}, "xyz", 0, true, "Can't remove individual rotation animation curve ",
     " you must remove the entire animation curve with m_LocalEuler."},
    {{"m_LocalPosition", "localPosition"}, "xyz", 0, false, "Can't remove individual position animation curve ",
     " you must remove the entire animation curve with m_LocalPosition."},
    {{"m_LocalScale", "localScale"}, "xyz", 1, true, "Can't remove individual scale animation curve ",
     " you must remove the entire animation curve with m_LocalScale."},
};

bool StartsWith(const core::string& text, const char* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

Family FamilyOf(const core::string& property, const RuntimeTypeRecord& type)
{
    const RuntimeTypeRecord* transform = Transform::GetTypeStatic();
    for (int f = kRotation; f < kGeneric; ++f)
    {
        const FamilyInfo& info = kFamilies[f];
        // Position is the one family that asks for the exact Transform type. The other three also
        // take derived types.
        const bool accepted = info.derivedClasses ? type.IsDerivedFrom(transform) : &type == transform;
        if (accepted && (StartsWith(property, info.names[0]) || StartsWith(property, info.names[1])))
            return (Family)f;
    }
    return kGeneric;
}

template<class Records>
int Find(const Records& records, const core::string& path)
{
    // The first record with the path wins. SetCurve looks here before it adds, so it makes no
    // second record for one path.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].path == path)
            return (int)i;
    return -1;
}

template<class Records>
void Erase(Records& records, int index)
{
    records.erase(records.begin() + index);
}
} // namespace animation_clip_curves

void AnimationClip::SetCurve(const core::string& path, const RuntimeTypeRecord* type, const ScriptPPtr& script,
                             const core::string& property, const AnimationCurve* curve, bool notify)
{
    using namespace animation_clip_curves;
    if (!m_Legacy)
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (type == nullptr || !type->IsDerivedFrom(Object::GetTypeStatic()))
    {
        ErrorString("Can't assign curve because the type does not inherit from Object.");
        return;
    }

    // The family decides where the curve lives: one float record per property for kGeneric, or one
    // record per path holding all components for the Transform families.
    const Family family = FamilyOf(property, *type);
    if (family == kGeneric)
    {
        // A float record is the same curve only if type, path, property and script instance all
        // agree; the scan stops at the first such record.
        int found = -1;
        for (size_t i = 0; i < m_FloatCurves.size() && found < 0; ++i)
        {
            const FloatCurve& record = m_FloatCurves[i];
            if (record.classID == type && record.path == path && record.attribute == property &&
                record.script.GetInstanceID() == script.GetInstanceID())
                found = (int)i;
        }
        if (curve == nullptr)
        {
            // Removing a curve that isn't there changes nothing, so the clip isn't notified.
            if (found < 0)
                return;
            Erase(m_FloatCurves, found);
        }
        else if (found >= 0)
            m_FloatCurves[found].curve = *curve;
        else
            AddFloatCurve(*curve, path, type, property, script);
        if (notify)
            NotifyClipChanged(true);
        return;
    }

    const FamilyInfo& info = kFamilies[family];
    QuaternionCurves* rotations = family == kRotation ? &m_RotationCurves : nullptr;
    // For kRotation this falls through to m_ScaleCurves, so each later step must test rotations
    // before it touches vectors.
    Vector3Curves* vectors = family == kEuler ? &m_EulerCurves : family == kPosition ? &m_PositionCurves : &m_ScaleCurves;
    int found = rotations != nullptr ? Find(*rotations, path) : Find(*vectors, path);

    if (curve == nullptr)
    {
        // A family's components share one record, so removal takes the whole record and needs the
        // bare name: "m_LocalPosition" is accepted, "m_LocalPosition.x" is refused.
        if (property != info.names[0] && property != info.names[1])
        {
            ErrorString(core::string(info.removalStart) + property + info.removalEnd);
            return;
        }
        if (found < 0)
            return;
        if (rotations != nullptr)
            Erase(*rotations, found);
        else
            Erase(*vectors, found);
        if (notify)
            NotifyClipChanged(true);
        return;
    }

    if (found < 0)
    {
        // A missing record is first added empty under its path, so that the single component has
        // something to be combined into. The index below relies on the new record being the last.
        if (rotations != nullptr)
            AddRotationCurve(AnimationCurveQuaternion(), path);
        else
            vectors->emplace_back().path = path;
        found = rotations != nullptr ? (int)rotations->size() - 1 : (int)vectors->size() - 1;
    }
    // The component is the last letter of the property: "m_LocalPosition.y" gives 'y', which is
    // index 1 in "xyz".
    const char last = property.empty() ? '\0' : property[property.size() - 1];
    // The test for '\0' matters because strchr would find the string's terminator and give an
    // index past the last component.
    const char* letter = last != '\0' ? std::strchr(info.components, last) : nullptr;
    if (letter == nullptr)
        ErrorString("Can't assign curve because " + property + " is not a valid Transform property.");
    else if (rotations != nullptr)
        CombineIntoQuaternionCurve(*curve, (int)(letter - info.components), (*rotations)[found].curve, info.defaultValue);
    else
        CombineIntoVector3Curve(*curve, (int)(letter - info.components), (*vectors)[found].curve, info.defaultValue);
    if (notify)
        NotifyClipChanged(true);
}
