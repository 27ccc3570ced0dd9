/*
 * Turns a curve's type and attribute into a kind and an address on the target, then reads and
 * writes float values through that record. BindCurve tries the fixed Transform channels, material
 * properties and the active state first, and otherwise looks the field up in a type tree.
 * SetBoundCurveFloat and GetBoundCurveFloat later work from the record alone, without searching
 * again. Two pieces of state are shared by all calls: the tree cache and the shader property
 * lookup, which has to be installed before material curves can bind.
 */
#include "Runtime/Animation/AnimationCurveBinding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace animation_curve_binding
{
ShaderPropertyIDLookup s_PropertyIDs = nullptr;

// Classes above this area, known by name.
const RuntimeTypeRecord* TypeNamed(const char* name)
{
    // The result is null without a registry, so a caller must rule out a null type before
    // comparing, or null would match null.
    return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
}

// One tree per native type, made from the first object bound; script
// components are never kept (their fields follow their script).
std::map<const RuntimeTypeRecord*, std::unique_ptr<TypeTree>>& TreeCache()
{
    // Constructed on the first call. The map owns the trees, and BindCurve borrows plain pointers
    // to them.
    static std::map<const RuntimeTypeRecord*, std::unique_ptr<TypeTree>> s_Trees;
    return s_Trees;
}

// The node a "."-separated path of field names reaches below the root.
TypeTreeIterator FindField(const TypeTree& tree, const core::string& attribute)
{
    TypeTreeIterator node = tree.Root();
    size_t begin = 0;
    while (node)
    {
        // Each round takes one name and goes one level down: "a.b" looks for a child "a" of the
        // root, then for a child "b" of that node.
        const size_t dot = attribute.find('.', begin);
        const core::string name = attribute.substr(begin, dot == core::string::npos ? core::string::npos : dot - begin);
        TypeTreeIterator child = node.FirstChild();
        while (child && name != child.Name())
            child = child.NextSibling();
        // A name without a match makes the node null, which either ends the loop or is returned as
        // the result.
        node = child;
        if (dot == core::string::npos)
            return node;
        begin = dot + 1;
    }
    return node;
}

// A non-negative decimal number filling [first, end).
bool ParseIndex(const char* first, const char* end, int32_t& value)
{
    // Without this, "[]" would pass as material 0.
    if (first == end)
        return false;
    int64_t v = 0;
    for (const char* c = first; c != end; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        v = v * 10 + (*c - '0');
        // Checked after each digit, so the 64-bit value can't overflow however long the text is:
        // "2147483648" is refused at its last digit.
        if (v > 0x7FFFFFFF)
            return false;
    }
    value = (int32_t)v;
    return true;
}
} // namespace animation_curve_binding

bool ParseMaterialCurveAttribute(const core::string& attribute, MaterialCurveAttribute& out)
{
    // Without an "[N]." prefix the material index keeps its default of 0.
    out = MaterialCurveAttribute();
    const char* text = attribute.c_str();
    const char* rest = text;
    if (text[0] == '[')
    {
        // The first ']' must stand directly before the first '.', so "[1]x._Color" is refused.
        const char* dot = std::strchr(text, '.');
        const char* close = std::strchr(text, ']');
        // "[N]." with N a plain count: a sign or any other text names no material.
        if (dot == nullptr || close == nullptr || close + 1 != dot ||
            !animation_curve_binding::ParseIndex(text + 1, close, out.materialIndex))
            return false;
        rest = dot + 1;
    }
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr)
    {
        // With no further '.', the whole rest is the property: "[2]._Cutoff" is material 2,
        // property "_Cutoff", component 0.
        out.kind = kBindMaterialFloat;
        out.property = rest;
        return true;
    }
    out.property = core::string(rest, (size_t)(dot - rest));
    // Scale and offset are recognised by their first letter, and the axis is taken from the last
    // letter of the attribute. Components 0 and 1 are scale x and y, 2 and 3 offset x and y, so
    // "_MainTex.offset.y" gives 3.
    const char last = attribute[attribute.size() - 1];
    switch (dot[1])
    {
        case 'r':
            if (dot[2] != '\0')
                break;
            out.kind = kBindMaterialVector, out.component = 0;
            return true;
        case 'x': out.kind = kBindMaterialVector, out.component = 0; return true;
        case 'g':
        case 'y': out.kind = kBindMaterialVector, out.component = 1; return true;
        case 'b':
        case 'z': out.kind = kBindMaterialVector, out.component = 2; return true;
        case 'a':
        case 'w': out.kind = kBindMaterialVector, out.component = 3; return true;
        case 's': out.kind = kBindMaterialScaleOffset, out.component = last == 'x' ? 0 : 1; return true;
        case 'o': out.kind = kBindMaterialScaleOffset, out.component = last == 'x' ? 2 : 3; return true;
        default: break;
    }
    // The index and property may already be filled in here, so they are cleared and a failed parse
    // hands back only defaults.
    out = MaterialCurveAttribute();
    return false;
}

int32_t ClassifyAnimatableField(const TypeTreeIterator& node)
{
    // The refusal flag is tested before the type, so it also holds for a float or bool field.
    // kBindEnum is never returned from here.
    const uint32_t flags = node.GetNode().m_MetaFlag;
    if ((flags & kFieldMetaNotBindable) != 0)
        return kBindUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0)
        return (flags & kFieldMetaTruthValue) != 0 ? kBindBool : kBindUnbound;
    if (std::strcmp(type, "int") == 0)
        return kBindInt;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return kBindMaterialReference;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return kBindSpriteReference;
    return kBindUnbound;
}

void GenerateTypeTreeWithManagedFields(Object& object, mrt::Object* instance, TypeTree& tree)
{
    tree.Reset();
    const RuntimeTypeRecord* type = object.GetTypeRecord();
    // The visitor is given the start and size of the native object, and below those of the managed
    // instance, if there is one. An object without a type record gets size 0.
    TypeTreeBuildVisitor visitor(tree, 0, &object, type != nullptr ? (uint32_t)type->size : 0);
    if (instance != nullptr)
        visitor.SetSecondRegion(instance, (uint32_t)instance->GetClass()->InstanceSize());
    visitor.BeginTransfer("Base", type != nullptr ? type->className : "Object", &object, 0);
    object.TransferTypeTreeBuild(visitor);
    visitor.EndTransfer();
}

bool BindCurve(Object& target, const RuntimeTypeRecord* type, const core::string& attribute, BoundCurveRecord& out)
{
    using namespace animation_curve_binding;
    // The target fields are filled before anything is matched, so after a false return they are
    // set while the kind is still kBindUnbound. Callers must go by the result or the kind.
    out = BoundCurveRecord();
    out.targetObject = &target;
    out.targetInstanceID = target.GetInstanceID();
    if (type == Transform::GetTypeStatic())
    {
        // The cast is unchecked: a caller that passes the Transform type must pass a Transform as
        // target.
        Transform& transform = static_cast<Transform&>(target);
        // The Euler channel gets the address of m_LocalRotation, just like the rotation channel,
        // so only the kind tells a writer which form its values have.
        if (attribute == "m_LocalPosition")
            out.kind = kBindTransformPosition, out.address = &transform.m_LocalPosition;
        else if (attribute == "m_LocalScale")
            out.kind = kBindTransformScale, out.address = &transform.m_LocalScale;
        else if (attribute == "m_LocalRotation")
            out.kind = kBindTransformRotation, out.address = &transform.m_LocalRotation;
        else if (attribute == "m_LocalEuler")
            out.kind = kBindTransformEuler, out.address = &transform.m_LocalRotation;
        // Any other Transform attribute goes on to the field search below.
        if (out.kind != kBindUnbound)
            return true;
    }
    else if (type != nullptr && type == TypeNamed("Material"))
    {
        MaterialCurveAttribute parsed;
        if (!ParseMaterialCurveAttribute(attribute, parsed) || s_PropertyIDs == nullptr)
            return false;
        const int32_t id = s_PropertyIDs(parsed.property.c_str());
        // With property id 7, "[1]._Color.a" packs to 15 | 7 << 5 | 3 << 29, which is 0x600000EF.
        // The low five bits are 14 to 16, so a packed kind never equals one that
        // SetBoundCurveFloat handles itself.
        out.kind = PackMaterialBindingKind(parsed.kind, id, parsed.component);
        // This is the material index stored in the pointer field and must not be dereferenced.
        out.address = reinterpret_cast<void*>((intptr_t)parsed.materialIndex);
        return true;
    }
    else if (type == GameObject::GetTypeStatic() && attribute == "m_IsActive")
    {
        out.kind = kBindGameObjectActive;
        out.address = &target;
        return true;
    }

    // A field of the object, found in its type's tree.
    const RuntimeTypeRecord* behaviour = TypeNamed("MonoBehaviour");
    const bool script = behaviour != nullptr && target.Is(behaviour);
    // Keeps a script's tree alive until the function returns, because the node found below reads
    // from it. A native type's tree is moved into the cache instead.
    std::unique_ptr<TypeTree> own;
    const TypeTree* tree = nullptr;
    auto cached = TreeCache().find(type);
    if (!script && cached != TreeCache().end())
        tree = cached->second.get();
    else
    {
        own = std::make_unique<TypeTree>();
        GenerateTypeTreeWithManagedFields(target, script ? target.GetScriptingHandle().Resolve().Get() : nullptr, *own);
        tree = own.get();
        if (!script)
            tree = (TreeCache()[type] = std::move(own)).get();
    }
    const TypeTreeIterator node = FindField(*tree, attribute);
    // An offset of -1 has to be ruled out here: as unsigned it has bit 31 set and would pass for a
    // managed offset below.
    if (!node || node.ByteOffset() == -1)
        return false;
    const int32_t kind = ClassifyAnimatableField(node);
    if (kind == kBindUnbound)
        return false;
    const uint32_t offset = (uint32_t)node.ByteOffset();
    uint8_t* base = reinterpret_cast<uint8_t*>(&target);
    // Bit 31 selects the base and the other bits are the distance from it: 0x80000018 is byte 0x18
    // of the managed instance, 0x18 the same distance into the native object.
    if ((offset & 0x80000000u) != 0)
    {
        // An offset inside the script's managed instance.
        if (!script)
            return false;
        // The behaviour's managed peer is its script's instance.
        base = reinterpret_cast<uint8_t*>(target.GetScriptingHandle().Resolve().Get());
        if (base == nullptr)
            return false;
    }
    out.kind = kind;
    out.address = base + (offset & 0x7FFFFFFFu);
    return true;
}

bool SetBoundCurveFloat(const BoundCurveRecord& record, float value)
{
    switch (record.kind)
    {
        case kBindFloat:
        {
            float& stored = *static_cast<float*>(record.address);
            // Compared before the write. A NaN differs from everything, itself included, so
            // writing one counts as a change each time.
            const bool changed = stored != value;
            stored = value;
            return changed;
        }
        case kBindBool:
        {
            uint8_t& stored = *static_cast<uint8_t*>(record.address);
            // The sign doesn't matter: -0.5 stores 1 and 0.0005 stores 0.
            const uint8_t truth = std::fabs(value) > 0.001f ? 1 : 0;
            const bool changed = stored != truth;
            stored = truth;
            return changed;
        }
        case kBindInt:
        case kBindEnum:
        {
            int32_t& stored = *static_cast<int32_t*>(record.address);
            // Saturated: a sampled value beyond the int range is not undefined.
            const double rounded = std::floor((double)value + 0.5);
            const int32_t v = !(rounded > -2147483648.0) ? INT32_MIN
                              : rounded >= 2147483647.0  ? INT32_MAX
                                                         : (int32_t)rounded;
            const bool changed = stored != v;
            stored = v;
            return changed;
        }
        case kBindGameObjectActive:
            static_cast<GameObject*>(record.address)->SetActive(std::fabs(value) > 0.001f);
            return false;
        default:
            // Transform, reference and packed material kinds end up here. Without a custom binding
            // the value is dropped, and with one the result is still false.
            if (record.customBinding != nullptr)
                record.customBinding->SetFloatValue(record, value);
            return false;
    }
}

float GetBoundCurveFloat(const BoundCurveRecord& record)
{
    switch (record.kind)
    {
        case kBindFloat: return *static_cast<const float*>(record.address);
        case kBindBool: return *static_cast<const uint8_t*>(record.address) != 0 ? 1.0f : 0.0f;
        case kBindInt:
        // A float holds whole numbers exactly only up to 16777216, so larger ints may read back
        // rounded.
        case kBindEnum: return (float)*static_cast<const int32_t*>(record.address);
        case kBindGameObjectActive: return static_cast<const GameObject*>(record.address)->IsActive() ? 1.0f : 0.0f;
        default: return record.customBinding != nullptr ? record.customBinding->GetFloatValue(record) : 0.0f;
    }
}

void SetShaderPropertyIDLookup(ShaderPropertyIDLookup lookup)
{
    animation_curve_binding::s_PropertyIDs = lookup;
}

void ClearBindingTypeTreeCache()
{
    // Bound records hold addresses and not tree nodes, so they don't depend on the cache. The next
    // bind of a native type builds its tree again.
    animation_curve_binding::TreeCache().clear();
}
