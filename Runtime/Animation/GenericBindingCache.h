#pragma once

// The one place that turns a curve's generic binding (hashes of its path and
// attribute, its type and script) into a bound value on a live object: the
// active state of a game object, fields found through type trees (a table of
// animatable fields per native type and per script class, sorted by hash),
// and the custom bindings other modules register for their own types.

#include <cstdint>

#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class GameObject;
class TypeTree;
namespace mrt
{
class ClassInfo;
class Object;
}

// Custom binding index of transform bindings whose attribute became a
// transform channel code (1 position, 2 rotation, 3 scale, 4 Euler).
inline constexpr uint8_t kTransformAttributeBinding = 8;
inline constexpr int kCustomBindingCount = 40;

// One animatable field: the CRC-32 of its dotted path, its offset from the
// object (or the managed instance) and its binding kind; the referenced
// native type of an object-reference field.
struct AnimatableField
{
    int32_t hash = 0;
    int32_t offset = 0;
    int32_t kind = 0;
    const RuntimeTypeRecord* referenceType = nullptr;
};

// The fields of one native type (managedClass null) or one script class,
// sorted by hash as signed values.
struct AnimatableFieldTable
{
    const mrt::ClassInfo* managedClass = nullptr;
    const RuntimeTypeRecord* type = nullptr;
    dynamic_array<AnimatableField> fields{kMemAnimation};

    const AnimatableField* Find(uint32_t hash) const;
};

// What the script route needs of the scripting side, which sits above this
// area. While unset no script field or script component binds.
struct ScriptBindingAccess
{
    // The managed class of a script asset; null when it does not resolve or
    // is being destroyed.
    const mrt::ClassInfo* (*scriptClass)(const PPtr<Object>& script) = nullptr;
    // The native type a managed engine class stands for (null for none, for
    // behaviours and for plain managed classes).
    const RuntimeTypeRecord* (*nativeTypeOfClass)(const mrt::ClassInfo* klass) = nullptr;
    // The instance id of the engine object behind a managed wrapper, and the
    // wrapper of an instance id (null when none).
    InstanceID (*instanceIDOfWrapper)(mrt::Object* wrapper) = nullptr;
    mrt::Object* (*wrapperOfInstanceID)(InstanceID id) = nullptr;
};
void SetScriptBindingAccess(const ScriptBindingAccess* access);
const ScriptBindingAccess* GetScriptBindingAccess();
// The managed class of a script asset through the installed access; null
// for none, while unset, and when it does not resolve.
const mrt::ClassInfo* ScriptClassOf(const PPtr<Object>& script);

// Builds the table of a type tree: native tables take nodes with a plain
// offset, script tables (managedClass set) those with bit 31 set, whose
// managed fields turn ints of enumeration types into kind 11 and top-level
// engine object fields into kind 9.
void BuildAnimatableFieldTable(const TypeTree& tree, const mrt::ClassInfo* managedClass, AnimatableFieldTable& table);

class GenericBindingCache
{
public:
    GenericBindingCache();
    ~GenericBindingCache();
    GenericBindingCache(const GenericBindingCache&) = delete;
    GenericBindingCache& operator=(const GenericBindingCache&) = delete;

    // Lets curves of the type (and types derived from it) bind through the
    // binding under index; a null binding withdraws the index.
    void RegisterBinding(const RuntimeTypeRecord* type, int index, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int index) const;

    void CreateBinding(const core::string& path, const RuntimeTypeRecord* type, const PPtr<Object>& script,
                       const core::string& attribute, bool pptrCurve, GenericBinding& out) const;
    // The value type of the bound value, null (and out unbound) on failure.
    // Transform bindings answer the float marker and leave out alone: their
    // channels are bound by the transform writers.
    const AnimationValueType* BindValue(const GenericBinding& binding, GameObject& target, BoundCurve& out);
    // Only the custom and the script-field routes.
    const AnimationValueType* BindCustomOrScript(const GenericBinding& binding, GameObject& target, BoundCurve& out);

    // The table of a script class, built on first use from the component's
    // type tree with the offsets of the fields inside its managed instance.
    const AnimatableFieldTable& ScriptFieldTable(const mrt::ClassInfo* klass, Object& component, mrt::Object* instance);
    // The table of a native type, built from the component on first use.
    const AnimatableFieldTable& NativeFieldTable(Object& component);
    // Script classes change when scripts reload: their tables are rebuilt
    // on next use.
    void ClearScriptFieldTables();
    size_t GetScriptFieldTableCount() const { return m_ScriptTables.size(); }

private:
    struct RegisteredType
    {
        const RuntimeTypeRecord* type;
        int index;
    };
    Object* ScriptComponent(const GenericBinding& binding, GameObject& target, const mrt::ClassInfo*& klass) const;
    const AnimationValueType* LookUp(const AnimatableFieldTable& table, const GenericBinding& binding, Object& component,
                                     uint8_t* base, BoundCurve& out) const;

    dynamic_array<RegisteredType> m_RegisteredTypes{kMemAnimation};
    IAnimationBinding* m_CustomBindings[kCustomBindingCount] = {};
    dynamic_array<AnimatableFieldTable*> m_NativeTables{kMemAnimation};
    dynamic_array<AnimatableFieldTable*> m_ScriptTables{kMemAnimation};
    uint32_t m_IsActiveHash = 0;
};

// The process's cache: made on first use, freed by DestroyGenericBindingCache;
// its script tables are dropped before the scripting domain unloads.
GenericBindingCache& GetGenericBindingCache();
void DestroyGenericBindingCache();

void MakeTransformBinding(const core::string& path, uint32_t attribute, GenericBinding& out);
bool IsTransformAttributeBinding(const GenericBinding& binding);

// Object reference values of bound script fields (kind 9) and of custom
// bindings. SetPPtrValue answers whether a field's stored reference changed.
InstanceID GetPPtrValue(const BoundCurve& bound);
bool SetPPtrValue(const BoundCurve& bound, InstanceID value);
