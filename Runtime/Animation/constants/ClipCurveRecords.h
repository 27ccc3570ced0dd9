#pragma once

// The editable curves an animation clip stores and the table binding its
// compiled curves to properties: rotation and three-float curves keyed by
// path, float and object-reference curves keyed by path, property and the
// bound class, and the generic bindings with their object-reference table.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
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

template<class T>
struct PathCurve
{
    AnimationCurveTpl<T> curve;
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

struct FloatCurve
{
    AnimationCurve curve;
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
