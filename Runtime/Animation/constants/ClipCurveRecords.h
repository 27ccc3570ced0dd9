#pragma once

// The editable curves an animation clip stores and the table binding its
// compiled curves to properties: rotation and three-float curves keyed by
// path, their quantised form, float and object-reference curves keyed by
// path, property and the bound class, the generic bindings with their
// object-reference table. The clip's events are in AnimationEvent.h.

#include <cstdint>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/ClassReference.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// A script reference: the script classes live above animation, so it is
// held as an object reference under the script reference's stored name.
struct ScriptPPtr : PPtr<Object>
{
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
};

static_assert(KeyframeQuaternion::kValueMetaFlags == kFieldMetaFlowStyle && Keyframe::kValueMetaFlags == 0,
              "the keys' value nodes carry the flow-style flag, float keys none");

template<class T>
struct PathCurve
{
    // Initialised here so that a default record made with {} (as type-tree
    // declarations make one) takes the curve's explicit constructor.
    AnimationCurveTpl<T> curve{kMemDynamicArray};
    core::string path;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct QuaternionCurve : PathCurve<Quaternionf>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : PathCurve<Vector3f>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

// A rotation curve in quantised form: key times, rotations and slopes in
// bit-packed arrays (filled and expanded by the clip's rotation-curve
// compression), with the curve's wrap modes and path.
struct CompressedAnimationCurve
{
    core::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    // The quantised form of the curve (times to hundredths of a second
    // from min(0, first time); CompressedAnimationCurve.cpp).
    void CompressQuaternionCurve(const QuaternionCurve& source);
    // Expands into destination (keys, wrap modes, path). False, leaving
    // destination empty with the path, when the vectors disagree on the
    // key count or do not hold their items.
    bool DecompressQuaternionCurve(QuaternionCurve& destination) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};

struct FloatCurve
{
    AnimationCurve curve{kMemDynamicArray};
    core::string attribute;
    core::string path;
    const RuntimeTypeRecord* classID = nullptr;
    ScriptPPtr script;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TransferClassReference(transfer, classID, "classID");
        TRANSFER(script);
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve;
    core::string attribute;
    core::string path;
    const RuntimeTypeRecord* classID = nullptr;
    ScriptPPtr script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        transfer.Align();
        TRANSFER(attribute);
        TRANSFER(path);
        TransferClassReference(transfer, classID, "classID");
        TRANSFER(script);
    }
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object> > pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        transfer.Align();
        TRANSFER(pptrCurveMapping);
        transfer.Align();
    }
};
