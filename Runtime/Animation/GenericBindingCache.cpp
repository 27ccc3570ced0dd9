/*
 * Turns clip curves into addresses or handlers on live objects. CreateBinding hashes the text
 * names of a curve into a GenericBinding; later BindValue resolves that binding against a
 * GameObject to a BoundCurve, through a registered custom binding, a special case for GameObject
 * and Transform, or a table of animatable fields. Field tables are built from type trees on first
 * use and kept, one per native type and one per managed class. The script tables are dropped
 * before a domain unload, the native ones only with the cache. Managed classes and wrappers are
 * reached through the callbacks set by SetScriptBindingAccess, and script curves stay unbound
 * without them.
 */
#include "Runtime/Animation/GenericBindingCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

namespace generic_binding_cache
{
// Only the pointer is kept, so the callback table has to outlive its use here. Each callback may
// be null and is tested before it is called.
const ScriptBindingAccess* s_Access = nullptr;
GenericBindingCache* s_Cache = nullptr;

// CRC-32 over the bytes, without a terminator. CreateBinding and the field tables both use it, and
// a curve finds its field only because the two hashes agree.
uint32_t Hash(const char* text, size_t length) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, length)); }
uint32_t Hash(const core::string& text) { return Hash(text.c_str(), text.size()); }

const RuntimeTypeRecord* BehaviourType()
{
    // Looked up by name on each call; null without a type registry, in which case no type counts
    // as a behaviour.
    return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName("MonoBehaviour") : nullptr;
}

bool IsBehaviourType(const RuntimeTypeRecord* type)
{
    const RuntimeTypeRecord* behaviour = BehaviourType();
    return type != nullptr && behaviour != nullptr && type->IsDerivedFrom(behaviour);
}

// The transform channels a clip names by text.
uint32_t TransformChannelOf(uint32_t attributeHash)
{
    // The position in this list plus one is the channel number that replaces the hash in a
    // binding, so the order is part of the binding format: "m_LocalRotation" gives 2. Zero means
    // the attribute is no transform channel.
    static const char* const kNames[] = {"m_LocalPosition", "m_LocalRotation", "m_LocalScale", "m_LocalEuler"};
    for (uint32_t i = 0; i < 4; ++i)
        if (Hash(kNames[i], std::strlen(kNames[i])) == attributeHash)
            return i + 1;
    return 0;
}

mrt::Object* ManagedInstanceOf(Object& component)
{
    return component.GetScriptingHandle().Resolve().Get();
}

// A field of the class or its bases.
const mrt::FieldInfo* FindInstanceField(const mrt::ClassInfo* klass, const std::string& name)
{
    // The search starts at the most derived class, so a field there hides one of the same name in
    // a base. Static fields are passed over because they have no place in an instance.
    for (const mrt::ClassInfo* c = klass; c != nullptr; c = c->Parent())
        for (const mrt::FieldInfo* field : c->Fields())
            if (!field->IsStatic() && field->Name() == name)
                return field;
    return nullptr;
}

// The managed field a dotted path names, through the field types.
const mrt::FieldInfo* FindFieldPath(const mrt::ClassInfo* klass, const std::string& path)
{
    const mrt::FieldInfo* field = nullptr;
    size_t begin = 0;
    while (klass != nullptr)
    {
        // For "stats.speed" the first pass finds "stats", the dot at 5 moves the search to that
        // field's type with begin at 6, and the second pass returns "speed". A segment that is not
        // found ends the search with null.
        const size_t dot = path.find('.', begin);
        field = FindInstanceField(klass, path.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin));
        if (field == nullptr || dot == std::string::npos)
            return field;
        klass = field->GetType();
        begin = dot + 1;
    }
    return nullptr;
}

bool IsEnumField(const mrt::FieldInfo* field)
{
    const mrt::ClassInfo* type = field != nullptr ? field->GetType() : nullptr;
    return type != nullptr && type->IsEnum();
}

// Walks the type tree depth first and adds an entry for each field that a curve can drive. A null
// managedClass collects native fields, a non-null one managed fields; a single table never mixes
// the two, since their offsets count from different bases.
void Collect(const TypeTreeIterator& parent, const std::string& prefix, bool topLevel,
             const mrt::ClassInfo* managedClass, dynamic_array<AnimatableField>& out)
{
    for (TypeTreeIterator node = parent.FirstChild(); node; node = node.NextSibling())
    {
        // The walk starts at the root's children, so paths leave out the root's own name and match
        // the attribute text of a curve.
        const std::string path = prefix.empty() ? std::string(node.Name()) : prefix + "." + node.Name();
        const int32_t offset = node.ByteOffset();
        // The top bit of the offset marks a managed field and the rest is the distance: 0x80000010
        // is managed, at offset 16. An offset of -1 has that bit set too, so it is excluded
        // separately below.
        const bool managed = ((uint32_t)offset & 0x80000000u) != 0;
        if (offset != -1 && managed == (managedClass != nullptr))
        {
            AnimatableField entry;
            entry.hash = (int32_t)Hash(path.c_str(), path.size());
            entry.offset = (int32_t)((uint32_t)offset & 0x7FFFFFFFu);
            entry.kind = ClassifyAnimatableField(node);
            // The reference kinds are the material and sprite fields of
            // native objects, which the legacy binder writes itself.
            if (entry.kind == kBindMaterialReference || entry.kind == kBindSpriteReference)
                entry.kind = kBindUnbound;
            // The type tree's integer kind does not tell enums apart, so the managed field
            // decides. A path that cannot be followed through the class leaves the field unbound.
            if (managedClass != nullptr && entry.kind == kBindInt)
            {
                const mrt::FieldInfo* field = FindFieldPath(managedClass, path);
                entry.kind = field == nullptr ? kBindUnbound : IsEnumField(field) ? kBindEnum : kBindInt;
            }
            // A field that is still unbound may be an object reference. Only direct fields of the
            // script qualify, and only when their class maps to a native type other than the
            // behaviour type itself.
            if (managedClass != nullptr && entry.kind == kBindUnbound && topLevel && s_Access != nullptr &&
                s_Access->nativeTypeOfClass != nullptr)
            {
                const mrt::FieldInfo* field = FindInstanceField(managedClass, path);
                if (field != nullptr && field->TypeCode() == mrt::TypeCode::Class)
                {
                    const RuntimeTypeRecord* native = s_Access->nativeTypeOfClass(field->GetType());
                    if (native != nullptr && native != BehaviourType())
                    {
                        entry.kind = kBindScriptObjectReference;
                        entry.referenceType = native;
                    }
                }
            }
            if (entry.kind != kBindUnbound)
                out.push_back(entry);
        }
        // Children are visited even when the node itself was skipped, because a struct that cannot
        // be animated may hold fields that can.
        Collect(node, path, false, managedClass, out);
    }
}

AnimatableFieldTable* NewTable()
{
    // Placement-constructed in labelled memory, so a table has to be released through DeleteTable
    // rather than with delete.
    return new (AllocateWithLabel(sizeof(AnimatableFieldTable), kMemAnimation, alignof(AnimatableFieldTable)))
        AnimatableFieldTable();
}

void DeleteTable(AnimatableFieldTable* table)
{
    table->~AnimatableFieldTable();
    FreeWithLabel(table, kMemAnimation);
}

void ReleaseScriptTables()
{
    // Runs as a global callback and must not create a cache just to empty it.
    if (s_Cache != nullptr)
        s_Cache->ClearScriptFieldTables();
}
} // namespace generic_binding_cache

const AnimatableField* AnimatableFieldTable::Find(uint32_t hash) const
{
    // The table is sorted by signed hash, so the key is compared as signed too: 0x80000000 and
    // above sort before 0. An unsigned comparison would break the binary search.
    const int32_t key = (int32_t)hash;
    const AnimatableField* found =
        std::lower_bound(fields.begin(), fields.end(), key, [](const AnimatableField& f, int32_t h) { return f.hash < h; });
    return found != fields.end() && found->hash == key ? found : nullptr;
}

void SetScriptBindingAccess(const ScriptBindingAccess* access)
{
    generic_binding_cache::s_Access = access;
}

const ScriptBindingAccess* GetScriptBindingAccess()
{
    return generic_binding_cache::s_Access;
}

const mrt::ClassInfo* ScriptClassOf(const PPtr<Object>& script)
{
    using generic_binding_cache::s_Access;
    if (script.GetInstanceID() == 0 || s_Access == nullptr || s_Access->scriptClass == nullptr)
        return nullptr;
    return s_Access->scriptClass(script);
}

void BuildAnimatableFieldTable(const TypeTree& tree, const mrt::ClassInfo* managedClass, AnimatableFieldTable& table)
{
    table.managedClass = managedClass;
    table.fields.clear();
    generic_binding_cache::Collect(tree.Root(), std::string(), true, managedClass, table.fields);
    // Find depends on this order. The stable sort keeps fields with equal hashes in tree order,
    // and the lower bound then returns the first of them.
    std::stable_sort(table.fields.begin(), table.fields.end(),
                     [](const AnimatableField& a, const AnimatableField& b) { return a.hash < b.hash; });
}

GenericBindingCache::GenericBindingCache()
{
    static const char kIsActive[] = "m_IsActive";
    // Hashed once here because BindValue compares it for each GameObject curve; the subtraction
    // leaves out the terminator.
    m_IsActiveHash = generic_binding_cache::Hash(kIsActive, sizeof(kIsActive) - 1);
}

GenericBindingCache::~GenericBindingCache()
{
    ClearScriptFieldTables();
    for (AnimatableFieldTable* table : m_NativeTables)
        generic_binding_cache::DeleteTable(table);
}

void GenericBindingCache::RegisterBinding(const RuntimeTypeRecord* type, int index, IAnimationBinding* binding)
{
    // Index 0 is refused because a customType of 0 means that a binding has no custom handler.
    if (index <= 0 || index >= kCustomBindingCount)
        return;
    m_CustomBindings[index] = binding;
    auto same = [&](const RegisteredType& r) { return r.index == index; };
    // An index has at most one registered type, so registering again replaces the entry and moves
    // it to the end of the search order. A null binding just removes it.
    m_RegisteredTypes.erase(std::remove_if(m_RegisteredTypes.begin(), m_RegisteredTypes.end(), same),
                            m_RegisteredTypes.end());
    if (binding != nullptr && type != nullptr)
        m_RegisteredTypes.push_back(RegisteredType{type, index});
}

IAnimationBinding* GenericBindingCache::GetCustomBinding(int index) const
{
    return index > 0 && index < kCustomBindingCount ? m_CustomBindings[index] : nullptr;
}

void GenericBindingCache::CreateBinding(const core::string& path, const RuntimeTypeRecord* type,
                                        const PPtr<Object>& script, const core::string& attribute, bool pptrCurve,
                                        GenericBinding& out) const
{
    using namespace generic_binding_cache;
    out = GenericBinding();
    out.path = Hash(path);
    out.attribute = Hash(attribute);
    out.script = script;
    out.typeID = type != nullptr ? type->GetPersistentTypeID() : -1;
    out.isPPtrCurve = pptrCurve ? 1 : 0;
    // An enum field of a script is flagged as an integer curve. This needs the managed class, so
    // without script access the flag stays 0.
    if (!pptrCurve && IsBehaviourType(type) && s_Access != nullptr && s_Access->scriptClass != nullptr)
    {
        const mrt::ClassInfo* klass = s_Access->scriptClass(script);
        const mrt::FieldInfo* field = klass != nullptr ? FindInstanceField(klass, attribute.c_str()) : nullptr;
        out.isIntCurve = field != nullptr && field->TypeCode() == mrt::TypeCode::ValueType && IsEnumField(field) ? 1 : 0;
    }
    if (type == Transform::GetTypeStatic())
    {
        // A known channel swaps the hash for its number, so "m_LocalScale" becomes attribute 3. It
        // returns before the registered bindings are asked; other Transform attributes go on to
        // them.
        if (const uint32_t channel = TransformChannelOf(out.attribute))
        {
            out.attribute = channel;
            out.customType = kTransformAttributeBinding;
            return;
        }
    }
    if (type == nullptr)
        return;
    // Handlers are asked in registration order and the first to accept wins, so the order matters
    // where registered types overlap. If none accepts, the attribute stays a plain hash for the
    // field tables.
    for (const RegisteredType& registered : m_RegisteredTypes)
    {
        IAnimationBinding* binding = m_CustomBindings[registered.index];
        if (binding == nullptr || !type->IsDerivedFrom(registered.type))
            continue;
        if (binding->GenerateBinding(attribute.c_str(), pptrCurve, out))
        {
            out.customType = (uint8_t)registered.index;
            return;
        }
    }
}

Object* GenericBindingCache::ScriptComponent(const GenericBinding& binding, GameObject& target,
                                             const mrt::ClassInfo*& klass) const
{
    using namespace generic_binding_cache;
    klass = s_Access != nullptr && s_Access->scriptClass != nullptr ? s_Access->scriptClass(binding.script) : nullptr;
    const RuntimeTypeRecord* behaviour = BehaviourType();
    if (klass == nullptr || behaviour == nullptr)
        return nullptr;
    // The first component that fits is taken, so with two instances of one script on the
    // GameObject, curves reach only the first. Components without a managed instance are passed
    // over.
    for (size_t i = 0; i < target.GetComponentCount(); ++i)
    {
        Object* component = target.GetComponentAtIndex(i);
        if (component == nullptr || !component->Is(behaviour))
            continue;
        mrt::Object* instance = ManagedInstanceOf(*component);
        if (instance != nullptr && instance->GetClass()->HasParent(klass))
            return component;
    }
    return nullptr;
}

const AnimationValueType* GenericBindingCache::BindValue(const GenericBinding& binding, GameObject& target,
                                                         BoundCurve& out)
{
    using namespace generic_binding_cache;
    out = BoundCurve();
    // Transform channels also carry a nonzero customType, but it is not handled as a custom
    // binding here, so they are let through to the Transform case below.
    if (binding.customType != 0 && !IsTransformAttributeBinding(binding))
        return BindCustomOrScript(binding, target, out);
    const RuntimeTypeRecord* type = FindByPersistentTypeID(binding.typeID);
    if (type == nullptr)
        return nullptr;
    if (type == GameObject::GetTypeStatic())
    {
        // The empty path is the animated root, which never switches itself off.
        if (binding.attribute != m_IsActiveHash || binding.path == 0 || binding.isPPtrCurve)
            return nullptr;
        out.kind = kBindGameObjectActive;
        out.address = &target;
        out.targetObject = &target;
        out.targetInstanceID = target.GetInstanceID();
        out.valueType = &kAnimationBoolValue;
        return out.valueType;
    }
    // Only the value type is reported; out stays reset, with no address or target, because this
    // function does not bind transforms.
    if (type == Transform::GetTypeStatic())
        return &kAnimationFloatValue;
    if (IsBehaviourType(type))
        return BindCustomOrScript(binding, target, out);
    Object* component = static_cast<Object*>(target.QueryComponentByType(type));
    if (component == nullptr)
        return nullptr;
    // Native offsets count from the start of the object, so the component's own address is the
    // base.
    return LookUp(NativeFieldTable(*component), binding, *component, reinterpret_cast<uint8_t*>(component), out);
}

const AnimationValueType* GenericBindingCache::BindCustomOrScript(const GenericBinding& binding, GameObject& target,
                                                                  BoundCurve& out)
{
    using namespace generic_binding_cache;
    out = BoundCurve();
    const RuntimeTypeRecord* type = FindByPersistentTypeID(binding.typeID);
    if (type == nullptr)
        return nullptr;
    const mrt::ClassInfo* klass = nullptr;
    if (binding.customType != 0)
    {
        IAnimationBinding* custom = GetCustomBinding(binding.customType);
        // A script curve has to find the component of its particular script; the behaviour type
        // alone would match any script on the GameObject.
        Object* component = IsBehaviourType(type) ? ScriptComponent(binding, target, klass)
                                                  : static_cast<Object*>(target.QueryComponentByType(type));
        if (custom == nullptr || component == nullptr)
            return nullptr;
        const AnimationValueType* valueType = custom->BindValue(*component, binding, out);
        if (valueType == nullptr)
        {
            // The handler may have filled part of out before giving up, so it is reset and callers
            // never see a half-bound curve.
            out = BoundCurve();
            return nullptr;
        }
        // Set after the handler returns, so these fields hold the component and handler found here
        // whatever the handler wrote. GetPPtrValue and SetPPtrValue later dispatch on
        // customBinding.
        out.targetObject = component;
        out.targetInstanceID = component->GetInstanceID();
        out.customBinding = custom;
        out.valueType = valueType;
        return valueType;
    }
    if (!IsBehaviourType(type))
        return nullptr;
    Object* component = ScriptComponent(binding, target, klass);
    mrt::Object* instance = component != nullptr ? ManagedInstanceOf(*component) : nullptr;
    if (instance == nullptr)
        return nullptr;
    // The table is chosen by the instance's actual class, which may derive from the script class
    // of the binding, so its fields include those of the derived class. Offsets count from the
    // managed instance, not from the native component.
    return LookUp(ScriptFieldTable(instance->GetClass(), *component, instance), binding, *component,
                  reinterpret_cast<uint8_t*>(instance), out);
}

const AnimationValueType* GenericBindingCache::LookUp(const AnimatableFieldTable& table, const GenericBinding& binding,
                                                      Object& component, uint8_t* base, BoundCurve& out) const
{
    const AnimatableField* field = table.Find(binding.attribute);
    if (field == nullptr)
        return nullptr;
    const AnimationValueType* valueType = nullptr;
    // The curve and the field have to agree: a numeric curve never binds to a reference field, nor
    // a reference curve to a number. Integers and enums share one value type, while out.kind keeps
    // them apart.
    if (!binding.isPPtrCurve)
    {
        if (field->kind == kBindInt || field->kind == kBindEnum)
            valueType = &kAnimationIntValue;
        else if (field->kind == kBindBool)
            valueType = &kAnimationBoolValue;
        else if (field->kind == kBindFloat)
            valueType = &kAnimationFloatValue;
    }
    else if (field->kind == kBindScriptObjectReference)
        valueType = &kAnimationObjectReferenceValue;
    if (valueType == nullptr)
        return nullptr;
    out.targetObject = &component;
    out.targetInstanceID = component.GetInstanceID();
    out.address = base + field->offset;
    out.kind = field->kind;
    out.valueType = valueType;
    return valueType;
}

const AnimatableFieldTable& GenericBindingCache::ScriptFieldTable(const mrt::ClassInfo* klass, Object& component,
                                                                   mrt::Object* instance)
{
    // Each table is allocated on its own and the list holds pointers, so a returned reference
    // stays valid when the list grows. It ends with ClearScriptFieldTables.
    for (AnimatableFieldTable* table : m_ScriptTables)
        if (table->managedClass == klass)
            return *table;
    TypeTree tree;
    GenerateTypeTreeWithManagedFields(component, instance, tree);
    AnimatableFieldTable* table = generic_binding_cache::NewTable();
    BuildAnimatableFieldTable(tree, klass, *table);
    table->type = component.GetTypeRecord();
    m_ScriptTables.push_back(table);
    return *table;
}

const AnimatableFieldTable& GenericBindingCache::NativeFieldTable(Object& component)
{
    const RuntimeTypeRecord* type = component.GetTypeRecord();
    // Matched on the exact runtime type, not on a base, so a derived component gets its own table.
    // The first component of a type supplies the tree for all later ones.
    for (AnimatableFieldTable* table : m_NativeTables)
        if (table->type == type)
            return *table;
    TypeTree tree;
    GenerateTypeTree(component, tree);
    AnimatableFieldTable* table = generic_binding_cache::NewTable();
    BuildAnimatableFieldTable(tree, nullptr, *table);
    table->type = type;
    m_NativeTables.push_back(table);
    return *table;
}

void GenericBindingCache::ClearScriptFieldTables()
{
    for (AnimatableFieldTable* table : m_ScriptTables)
        generic_binding_cache::DeleteTable(table);
    // Without the clear, the next lookup would read managedClass from freed tables.
    m_ScriptTables.clear();
}

GenericBindingCache& GetGenericBindingCache()
{
    using namespace generic_binding_cache;
    if (s_Cache == nullptr)
    {
        s_Cache = new (AllocateWithLabel(sizeof(GenericBindingCache), kMemAnimation, alignof(GenericBindingCache)))
            GenericBindingCache();
        // Script classes go with the domain: their tables are built again.
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Register(&ReleaseScriptTables);
    }
    return *s_Cache;
}

void DestroyGenericBindingCache()
{
    using namespace generic_binding_cache;
    if (s_Cache == nullptr)
        return;
    // Unregistered first, so the callback is gone before the cache is. The null pointer at the end
    // lets a later GetGenericBindingCache build a new cache and register again.
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&ReleaseScriptTables);
    s_Cache->~GenericBindingCache();
    FreeWithLabel(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

void MakeTransformBinding(const core::string& path, uint32_t attribute, GenericBinding& out)
{
    out = GenericBinding();
    out.path = generic_binding_cache::Hash(path);
    // The attribute is stored as given, not hashed, so callers pass a channel number here.
    out.attribute = attribute;
    out.typeID = Transform::GetTypeStatic()->GetPersistentTypeID();
}

bool IsTransformAttributeBinding(const GenericBinding& binding)
{
    // Both tests are needed: the same customType on another component type is not a transform
    // channel.
    return binding.customType == kTransformAttributeBinding &&
           binding.typeID == Transform::GetTypeStatic()->GetPersistentTypeID();
}

InstanceID GetPPtrValue(const BoundCurve& bound)
{
    using namespace generic_binding_cache;
    if (bound.customBinding != nullptr)
        return bound.customBinding->GetPPtrValue(bound);
    if (bound.kind != kBindScriptObjectReference || s_Access == nullptr || s_Access->instanceIDOfWrapper == nullptr)
        return 0;
    // For a script field the address points at the reference slot inside the managed object, so
    // one dereference gives the wrapper. A null wrapper reads as instance ID 0.
    mrt::Object* wrapper = *static_cast<mrt::Object* const*>(bound.address);
    return wrapper != nullptr ? s_Access->instanceIDOfWrapper(wrapper) : 0;
}

bool SetPPtrValue(const BoundCurve& bound, InstanceID value)
{
    using namespace generic_binding_cache;
    if (bound.customBinding != nullptr)
    {
        bound.customBinding->SetPPtrValue(bound, value);
        // The result is true only when a managed field was changed here; a write through a custom
        // binding reports false even though the handler was called.
        return false;
    }
    if (bound.kind != kBindScriptObjectReference || s_Access == nullptr || s_Access->wrapperOfInstanceID == nullptr)
        return false;
    mrt::Ref<mrt::Object>& field = *static_cast<mrt::Ref<mrt::Object>*>(bound.address);
    mrt::Object* wrapper = value != 0 ? s_Access->wrapperOfInstanceID(value) : nullptr;
    // A field that already holds this wrapper is left alone and reported as unchanged. The ID 0
    // maps to a null wrapper, which clears the field.
    if (field.Get() == wrapper)
        return false;
    field = mrt::Ref<mrt::Object>(wrapper);
    return true;
}
