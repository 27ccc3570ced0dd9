#pragma once

// How a curve's (type, attribute) finds the value it animates on a target
// object: the binding kinds the sampler writes by, the material property
// grammar ("[N].name.c"), and the generic field search through the type's
// type tree (one tree per native type for the whole run).

#include <cstdint>

#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Utilities/CoreString.h"

class Object;
class TypeTree;
class TypeTreeIterator;
namespace mrt
{
class Object;
}
struct RuntimeTypeRecord;

enum AnimationBindingKind : int32_t
{
    kBindUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kBindInt = 10,
    kBindEnum = 11,
    kBindMaterialReference = 12,
    kBindSpriteReference = 13,
    kBindMaterialFloat = 14,
    kBindMaterialVector = 15,
    kBindMaterialScaleOffset = 16,
};

// One curve bound to its target; kind 0 is unbound and skipped. For the
// material kinds the kind word is packed (PackMaterialBindingKind) and the
// address is the material index.
typedef BoundCurve BoundCurveRecord;

// A material curve attribute taken apart: "[1]._Color.a" is material 1,
// property "_Color", kind 15, component 3.
struct MaterialCurveAttribute
{
    int32_t materialIndex = 0;
    int32_t kind = kBindUnbound;
    int32_t component = 0;
    core::string property;
};
// False for text that names no material property (an index that is not a
// non-negative decimal number, "[N]" without a '.', an unknown component).
bool ParseMaterialCurveAttribute(const core::string& attribute, MaterialCurveAttribute& out);

// Bits 0-4 the kind, 5-28 the property name id, 29-30 the component.
inline int32_t PackMaterialBindingKind(int32_t kind, int32_t propertyID, int32_t component)
{
    return (int32_t)(((uint32_t)kind & 0x1Fu) | (((uint32_t)propertyID & 0xFFFFFFu) << 5) |
                     (((uint32_t)component & 3u) << 29));
}
inline int32_t MaterialBindingKindOf(int32_t packed) { return packed & 0x1F; }
inline int32_t MaterialBindingPropertyOf(int32_t packed) { return (int32_t)(((uint32_t)packed >> 5) & 0xFFFFFFu); }
inline int32_t MaterialBindingComponentOf(int32_t packed) { return (int32_t)(((uint32_t)packed >> 29) & 3u); }

// The kind a type-tree field animates as: float 5, bool (or a byte marked
// boolean) 6, int 10, material and sprite references 12 and 13; 0 for a
// field that refuses animation or any other type.
int32_t ClassifyAnimatableField(const TypeTreeIterator& node);

// The shader property name id of a material property name; the shader area
// installs it at start-up, and while unset material curves bind nothing.
typedef int32_t (*ShaderPropertyIDLookup)(const char* name);
void SetShaderPropertyIDLookup(ShaderPropertyIDLookup lookup);

// The object's type tree; the fields of its managed instance, when given,
// carry their offsets inside it with bit 31 set.
void GenerateTypeTreeWithManagedFields(Object& object, mrt::Object* instance, TypeTree& tree);

// Binds the attribute of the type on target (a Renderer for Material
// curves). False, the record unbound and nothing logged, when it names
// nothing animatable.
bool BindCurve(Object& target, const RuntimeTypeRecord* type, const core::string& attribute, BoundCurveRecord& out);

// Writes a sampled value through a bound record: a float as it is, a bool
// as |value| > 0.001, an int or enumeration rounded (floor of value + 0.5),
// a game object's active state by the bool rule. True when the stored value
// changed (a game object's state reports false: its change goes through the
// object). Other kinds go to the record's custom binding, if any.
bool SetBoundCurveFloat(const BoundCurveRecord& record, float value);
// The value a bound record holds, as a float (a bool or active state 0 or 1).
float GetBoundCurveFloat(const BoundCurveRecord& record);

// Drops the cached type trees (engine clean-up).
void ClearBindingTypeTreeCache();
