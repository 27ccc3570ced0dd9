/*
 * Lets animation curves read and write renderer state: blend shape weights, sprites, material
 * slots, material property values, receive-shadows and sorting order. GenerateBinding turns a
 * curve's property name into a compact attribute, BindValue resolves that attribute against a
 * target object into a BoundCurve, and the get and set methods then work from the BoundCurve
 * alone. Those accessors cast the target without testing its type, so they rely on BindValue
 * having accepted it. The binding objects are file-wide singletons, created and registered
 * together and later unregistered before they are freed. Legacy material curves take a separate
 * path that writes to a material instance instead of the renderer's property block.
 */
#include "Runtime/Graphics/RendererAnimationBindings.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

// BindValue hands out the addresses of these objects, in its result and in BoundCurve::valueType,
// so they need static lifetime.
const AnimationValueType kAnimationSpriteValue{"Sprite"};
const AnimationValueType kAnimationMaterialValue{"Material"};

namespace
{
    // The lengths subtract the terminating zero that sizeof counts, so strncmp tests a true
    // prefix: "blendShape." gives 11.
    constexpr const char kBlendShapePrefix[] = "blendShape.";
    constexpr size_t kBlendShapePrefixLength = sizeof(kBlendShapePrefix) - 1;
    // Ends at the opening bracket, so the element number starts right after the prefix:
    // "m_BlendShapeWeights.Array.data[3]" leaves "3]" to parse.
    constexpr const char kWeightsPath[] = "m_BlendShapeWeights.Array.data[";
    constexpr size_t kWeightsPathLength = sizeof(kWeightsPath) - 1;

    constexpr const char kMaterialSlotPath[] = "m_Materials.Array.data[";
    constexpr size_t kMaterialSlotPathLength = sizeof(kMaterialSlotPath) - 1;
    constexpr const char kMaterialPropertyPrefix[] = "material.";
    constexpr size_t kMaterialPropertyPrefixLength = sizeof(kMaterialPropertyPrefix) - 1;
    // Layout of a material attribute: bits 0-27 hold the property name (its hash in a
    // GenericBinding, its id in a BoundCurve), bits 28-29 the component and bits 30-31 the kind.
    constexpr uint32_t kMaterialPropertyMask = 0x0FFFFFFFu;
    // Lightmap indices above this one name no realtime lightmap.
    constexpr uint32_t kLastDynamicLightmapIndex = 0xFFFD;

    // Also serves as the registered flag: non-null means the whole set of bindings exists.
    BlendshapePropertyBinding* s_Blendshapes = nullptr;
    SpriteRendererAnimationBinding* s_Sprites = nullptr;
    RendererAnimationBinding* s_Materials = nullptr;
    RendererMaterialAnimationBinding* s_MaterialProperties = nullptr;
    FloatPropertyAnimationBinding* s_RendererProperties = nullptr;
    int32_t s_EmissionColorName = -1;

    // The root bone an exposed transform's skinned mesh follows.
    uint32_t SkinnedRootBoneNameHash(Transform& transform)
    {
        // A missing game object, skinned renderer or mesh falls through to the result 0.
        GameObject* gameObject = transform.GetGameObjectPtr();
        SkinnedMeshRenderer* skinned = gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        const Mesh* mesh = skinned != nullptr ? skinned->GetMesh() : nullptr;
        return mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
    }

    // Unchecked downcasts; the caller must hold a target already known to be a Renderer.
    Renderer& AnimatedRendererOf(const BoundCurve& bound) { return *static_cast<Renderer*>(bound.targetObject); }
    Renderer& AnimatedRendererOf(Object& target) { return static_cast<Renderer&>(target); }

    // Unsigned, so that the shift in MaterialKind brings in zeros even when the kind sets the top
    // bit of the signed propertyIndex.
    uint32_t MaterialAttribute(const BoundCurve& bound) { return uint32_t(bound.propertyIndex); }
    uint32_t MaterialKind(uint32_t attribute) { return attribute >> 30; }
    int32_t MaterialComponent(uint32_t attribute) { return int32_t((attribute >> 28) & 3u); }
    int32_t MaterialPropertyName(uint32_t attribute)
    {
        // An id of -1 loses its top four bits when BindValue packs it, leaving all 28 low bits
        // set; that pattern is turned back into -1 here.
        const uint32_t id = attribute & kMaterialPropertyMask;
        return id == kMaterialPropertyMask ? -1 : int32_t(id);
    }

    bool IsLinearColorSpace() { return GetActiveColorSpace() == 1; }

    // A value of the block as reading gives it: colour-flagged values back in
    // gamma space when the project renders in linear space.
    float ReadSheetComponent(const ShaderPropertySheet& sheet, int32_t index, int32_t component, bool isVector)
    {
        const bool gamma = (sheet.GetDescriptor(index) & kSheetDescGamma) != 0 && IsLinearColorSpace();
        if (!isVector)
        {
            const float value = sheet.GetFloat(index);
            return gamma ? LinearToGammaSpace(value) : value;
        }
        const Vector4f value = sheet.GetVector(index);
        // Component 3, the alpha, is returned as stored even for a colour in linear space; only
        // the other three are converted.
        return gamma && component != 3 ? LinearToGammaSpace(value[component]) : value[component];
    }

    float GetReceiveShadows(Object& target)
    {
        return (AnimatedRendererOf(target).GetRendererData().flags & kRendererReceiveShadows) != 0 ? 1.0f : 0.0f;
    }
    void SetReceiveShadows(Object& target, float value)
    {
        uint32_t& flags = AnimatedRendererOf(target).GetRendererData().flags;
        // Values within 0.001 of zero count as off, anything else as on, so 0.5 and -1 both turn
        // shadows on. NaN fails both comparisons and turns them off.
        if (value > 0.001f || value < -0.001f)
            flags |= kRendererReceiveShadows;
        else
            flags &= ~uint32_t(kRendererReceiveShadows);
    }
    float GetSortingOrderValue(Object& target) { return float(AnimatedRendererOf(target).GetSortingOrder()); }
    void SetSortingOrderValue(Object& target, float value)
    {
        // Rounded half up, negative halves toward zero; the low 16 bits as
        // a signed order.
        double s = double(value) + 0.5;
        // The later cast truncates toward zero, so negative sums are first pushed down by almost
        // one. For -2.6 the sum is -2.1, then about -3.1, giving -3; for -2.5 it is -2.0, then
        // -2.99999994, giving -2.
        if (s < 0.0)
            s -= 0.99999994;
        // Converting a double outside the int64 range is undefined, so such values become 0. NaN
        // fails both comparisons and also gives 0.
        const int64_t whole = (s >= -9.2e18 && s <= 9.2e18) ? int64_t(s) : 0;
        // Large orders wrap instead of clamping: 40000 becomes -25536.
        AnimatedRendererOf(target).SetSortingOrder(int16_t(uint16_t(uint64_t(whole) & 0xFFFFu)));
    }

    // Relies on BlendshapePropertyBinding::BindValue having checked for a SkinnedMeshRenderer.
    SkinnedMeshRenderer& SkinnedOf(const BoundCurve& bound) { return *static_cast<SkinnedMeshRenderer*>(bound.targetObject); }

    template<class T>
    T* Make()
    {
        // Placement new into labelled memory, so the object must be released through Free below
        // and not with delete.
        return new (AllocateWithLabel(sizeof(T), kMemAnimation, alignof(T))) T();
    }

    template<class T>
    void Free(T*& binding)
    {
        if (binding == nullptr)
            return;
        // The destructor has to be called by hand because the memory came from the labelled
        // allocator; the label must match the one in Make. Clearing the pointer afterwards makes a
        // second Free do nothing.
        binding->~T();
        FreeWithLabel(binding, kMemAnimation);
        binding = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Blend shapes

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    // propertyIndex is the channel index that BindValue found, so no name lookup happens per
    // sample.
    return SkinnedOf(bound).GetBlendShapeWeight(uint32_t(bound.propertyIndex));
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    SkinnedOf(bound).SetBlendShapeWeight(uint32_t(bound.propertyIndex), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    // Object reference curves are refused, since a weight is a float. The binding is left
    // untouched on refusal.
    if (pptrCurve || propertyName == nullptr || std::strncmp(propertyName, kBlendShapePrefix, kBlendShapePrefixLength) != 0)
        return false;
    const char* channel = propertyName + kBlendShapePrefixLength;
    // Only the part after the prefix is hashed, because BindValue compares the result with the
    // channel's own nameHash: "blendShape.Smile" stores the CRC of "Smile".
    binding.attribute = Crc32End(Crc32UpdateBytes(Crc32Begin(), channel, std::strlen(channel)));
    return true;
}

const AnimationValueType* BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding,
                                                               BoundCurve& bound) const
{
    if (!target.Is<SkinnedMeshRenderer>())
        return nullptr;
    // The channels belong to the mesh, so a renderer without one cannot be bound.
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return nullptr;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
    // A linear search done once at bind time. If two channels share a hash, the first wins; if
    // none matches, bound stays unwritten and null is returned.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == binding.attribute)
        {
            bound.targetObject = &target;
            bound.propertyIndex = int32_t(i);
            bound.valueType = &kAnimationFloatValue;
            return &kAnimationFloatValue;
        }
    return nullptr;
}

// Translates an array element path into a curve name by way of the target's mesh: with a channel
// "Smile" at index 3, "m_BlendShapeWeights.Array.data[3]" becomes "blendShape.Smile". A foreign
// path, another target type, a missing mesh or an index past the last channel gives an empty
// string.
core::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const
{
    if (path == nullptr || std::strncmp(path, kWeightsPath, kWeightsPathLength) != 0)
        return core::string();
    const int32_t index = StringToInt(path + kWeightsPathLength);
    if (!target.Is<SkinnedMeshRenderer>())
        return core::string();
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return core::string();
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
    // A negative number names no channel: the prefix alone.
    if (index < 0)
        return core::string(kBlendShapePrefix);
    // The cast to size_t relies on the negative case having returned just above.
    if (size_t(index) >= channels.size())
        return core::string();
    return StringConcat(kBlendShapePrefix, channels[size_t(index)].name.c_str());
}

core::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const BoundCurve& bound) const
{
    // The format supplies the closing bracket that kWeightsPath leaves out, so index 3 gives
    // "m_BlendShapeWeights.Array.data[3]".
    return FormatString("%s%d]", kWeightsPath, bound.propertyIndex);
}

// ---------------------------------------------------------------------------
// Sprites

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, InstanceID value) const
{
    // The cast depends on BindValue accepting nothing but SpriteRenderer targets.
    static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(value);
}

InstanceID SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    return static_cast<const SpriteRenderer*>(bound.targetObject)->GetSpriteID();
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    // The whole name must match, not just a prefix, and the curve must carry object references.
    if (!pptrCurve || propertyName == nullptr || std::strcmp(propertyName, "m_Sprite") != 0)
        return false;
    // This binding covers a single property, so the attribute has nothing to tell apart and
    // BindValue ignores it.
    binding.attribute = 0;
    binding.isPPtrCurve = 1;
    return true;
}

const AnimationValueType* SpriteRendererAnimationBinding::BindValue(Object& target, const GenericBinding&, BoundCurve& bound) const
{
    if (!target.Is<SpriteRenderer>())
        return nullptr;
    bound.targetObject = &target;
    bound.propertyIndex = 0;
    bound.valueType = &kAnimationSpriteValue;
    return &kAnimationSpriteValue;
}

// ---------------------------------------------------------------------------
// Material slots

bool RendererAnimationBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    // Needs both the slot prefix and a closing bracket somewhere in the name, so
    // "m_Materials.Array.data[2" is refused.
    if (propertyName == nullptr || propertyName[0] == '\0' || std::strchr(propertyName, ']') == nullptr ||
        std::strncmp(propertyName, kMaterialSlotPath, kMaterialSlotPathLength) != 0)
        return false;
    // strchr cannot return null here: the matched prefix ends in '[', which is also the first one
    // in the name. "m_Materials.Array.data[2]" parses from "2]".
    const int32_t index = StringToInt(std::strchr(propertyName, '[') + 1);
    if (index == -1 || !pptrCurve)
        return false;
    binding.attribute = uint32_t(index);
    return true;
}

const AnimationValueType* RendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding,
                                                              BoundCurve& bound) const
{
    if (!target.Is<Renderer>())
        return nullptr;
    bound.targetObject = &target;
    // The slot is not compared with the material count here. The get and set methods test it on
    // each access, so a binding stays usable when the number of slots changes later.
    bound.propertyIndex = int32_t(binding.attribute);
    bound.valueType = &kAnimationMaterialValue;
    return &kAnimationMaterialValue;
}

InstanceID RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer& renderer = AnimatedRendererOf(bound);
    const int32_t index = bound.propertyIndex;
    // A slot the renderer does not have reads as id 0.
    return index >= 0 && index < renderer.GetMaterialCount() ? renderer.GetMaterial(index) : 0;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, InstanceID value) const
{
    Renderer& renderer = AnimatedRendererOf(bound);
    const int32_t index = bound.propertyIndex;
    // Writes to a slot outside the array are dropped; a curve does not grow the material list.
    if (index >= 0 && index < renderer.GetMaterialCount())
        renderer.SetMaterial(value, index);
}

// ---------------------------------------------------------------------------
// Material property values

bool RendererMaterialAnimationBinding::GenerateBinding(const char* propertyName, bool pptrCurve,
                                                       GenericBinding& binding) const
{
    if (pptrCurve || propertyName == nullptr ||
        std::strncmp(propertyName, kMaterialPropertyPrefix, kMaterialPropertyPrefixLength) != 0)
        return false;
    const char* rest = propertyName + kMaterialPropertyPrefixLength;
    // The first dot after the prefix separates the property name from its component; a name
    // without one is a float property.
    const char* dot = std::strchr(rest, '.');
    int32_t id = -1;
    if (dot == nullptr)
    {
        FastPropertyName::Init(id, rest);
        // The attribute stores 28 bits of the name's hash, not the id from Init. BindValue turns
        // the hash back into an id.
        binding.attribute = (ComputePropertyNameHash(rest) & kMaterialPropertyMask) | (kMaterialPropertyFloat << 30);
        return true;
    }
    const core::string name(rest, size_t(dot - rest));
    FastPropertyName::Init(id, name.c_str());
    // Exactly one letter may follow the dot: "_Color.g" passes, while "_Color." and "_Color.rg"
    // fail. Testing dot[1] first keeps dot[2] from reading past the terminator.
    if (dot[1] == '\0' || dot[2] != '\0')
        return false;
    uint32_t component = 0, kind = 0;
    // rgba and xyzw name the same four components but differ in kind, and the kind decides whether
    // SetFloatValue marks the stored value as gamma.
    switch (dot[1])
    {
        case 'r': component = 0, kind = kMaterialPropertyColor; break;
        case 'g': component = 1, kind = kMaterialPropertyColor; break;
        case 'b': component = 2, kind = kMaterialPropertyColor; break;
        case 'a': component = 3, kind = kMaterialPropertyColor; break;
        case 'x': component = 0, kind = kMaterialPropertyVector; break;
        case 'y': component = 1, kind = kMaterialPropertyVector; break;
        case 'z': component = 2, kind = kMaterialPropertyVector; break;
        case 'w': component = 3, kind = kMaterialPropertyVector; break;
        default: return false;
    }
    // For "material._Color.g" the name is "_Color" and the component 1, so bit 28 is set above the
    // hash and the colour kind goes into the top two bits.
    binding.attribute = (ComputePropertyNameHash(name.c_str()) & kMaterialPropertyMask) | (component << 28) | (kind << 30);
    return true;
}

const AnimationValueType* RendererMaterialAnimationBinding::BindValue(Object& target, const GenericBinding& binding,
                                                                      BoundCurve& bound) const
{
    if (!target.Is<Renderer>())
        return nullptr;
    // Stays -1 when the lookup sets no id. The curve still binds then, but MaterialPropertyName
    // later yields -1, so reads give 0 and writes are ignored.
    int32_t id = -1;
    FastPropertyName::FindByNameHash(id, binding.attribute & kMaterialPropertyMask);
    bound.targetObject = &target;
    // Swaps the hash for the id in the low 28 bits and carries component and kind over unchanged,
    // so the accessors need no further lookup by hash.
    bound.propertyIndex = int32_t((uint32_t(id) & kMaterialPropertyMask) | (binding.attribute & ~kMaterialPropertyMask));
    bound.valueType = &kAnimationFloatValue;
    return &kAnimationFloatValue;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const uint32_t attribute = MaterialAttribute(bound);
    const uint32_t kind = MaterialKind(attribute);
    const int32_t component = MaterialComponent(attribute);
    const int32_t name = MaterialPropertyName(attribute);
    Renderer& renderer = AnimatedRendererOf(bound);
    // Leaves before GetCustomPropertiesForWrite, so a curve with no usable property does not touch
    // the renderer's block.
    if (kind == kMaterialPropertyNone || name == -1)
        return;
    // Values go into the renderer's own property block, so materials shared with other renderers
    // keep theirs.
    ShaderPropertySheet& block = *renderer.GetCustomPropertiesForWrite();
    if (kind == kMaterialPropertyFloat)
        block.SetFloat(name, 0, value);
    else
        block.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0),
                                 kind == kMaterialPropertyColor ? kSheetFlagGamma : 0u, value);
    // Must follow the write, so that the block's hash reflects the new value.
    block.ComputeHash();

    // Realtime global illumination follows the emission colour once its
    // blue channel is written (the last of r, g, b a curve set writes).
    IRealtimeGI* gi = GetIRealtimeGI();
    // Writes to red, green or alpha end here, so the three colour curves cause one update, not
    // three. The stages before this test have already stored the value.
    if (component != 2 || name != s_EmissionColorName || gi == nullptr ||
        renderer.GetRendererData().dynamicLightmapIndex > kLastDynamicLightmapIndex)
        return;
    // The lookup is for a vector entry, so a property of this name held only as a float in the
    // block sends nothing.
    const int32_t index = block.FindVectorIndex(name);
    if (index < 0)
        return;
    float colour[4];
    // Reads back through the same conversion as GetFloatValue, so in linear space the colour is
    // passed on with gamma-space rgb and its alpha as stored.
    for (int32_t c = 0; c < 4; ++c)
        colour[c] = ReadSheetComponent(block, index, c, true);
    gi->UpdateRendererEmissiveColor(&renderer, colour);
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    const uint32_t attribute = MaterialAttribute(bound);
    const uint32_t kind = MaterialKind(attribute);
    const int32_t component = MaterialComponent(attribute);
    const int32_t name = MaterialPropertyName(attribute);
    Renderer& renderer = AnimatedRendererOf(bound);
    if (kind == kMaterialPropertyNone || name == -1)
        return 0.0f;
    const bool isVector = kind != kMaterialPropertyFloat;
    // The block comes first because SetFloatValue writes there; the materials supply the value
    // only while the block has no entry for the property.
    if (const ShaderPropertySheet* block = renderer.GetCustomProperties())
    {
        const int32_t index = isVector ? block->FindVectorIndex(name) : block->FindFloatIndex(name);
        if (index >= 0)
            return ReadSheetComponent(*block, index, component, isVector);
    }
    // The first material in slot order that has the property decides the value; later slots are
    // not consulted.
    for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Object* object = PPtrResolve(renderer.GetMaterial(i));
        // A slot id may resolve to nothing or to an object of another type; such slots are
        // skipped.
        if (object == nullptr || !object->Is<Material>())
            continue;
        Material& material = *static_cast<Material*>(object);
        if (!material.HasProperty(name))
            continue;
        if (!isVector)
            return material.GetFloat(name);
        const ColorRGBAf colour = material.GetColor(name);
        const float values[4] = {colour.r, colour.g, colour.b, colour.a};
        // Vector properties are read through GetColor too, so x, y, z and w map to r, g, b and a.
        // The component comes from two bits and cannot exceed 3.
        return values[component];
    }
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Legacy material curves

bool WriteRendererMaterialCurve(const BoundCurve& record, float value)
{
    // The record is checked on each write, unlike in the binding classes, where BindValue does it
    // once.
    if (record.targetObject == nullptr || !record.targetObject->Is<Renderer>())
        return false;
    Renderer& renderer = static_cast<Renderer&>(*record.targetObject);
    // For these records the address field carries the material slot number, not a pointer.
    const int32_t index = int32_t(reinterpret_cast<intptr_t>(record.address));
    if (index < 0 || index >= renderer.GetMaterialCount())
        return false;
    // Works on the renderer's own instance, made on first use, so the animated value does not
    // spread to other users of the shared material.
    Material* material = renderer.GetInstantiatedMaterial(index);
    if (material == nullptr)
        return false;
    // record.kind packs the property name, the component and the value type; each helper extracts
    // one of them.
    const int32_t name = MaterialBindingPropertyOf(record.kind);
    const int32_t component = MaterialBindingComponentOf(record.kind);
    switch (MaterialBindingKindOf(record.kind))
    {
        case kBindMaterialFloat: material->SetFloat(name, value); return true;
        case kBindMaterialVector: material->SetColorComponent(name, component, value); return true;
        case kBindMaterialScaleOffset: material->SetTextureScaleOffsetComponent(name, component, value); return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Registration

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Without the animation module nothing is created, and a repeated call does nothing while the
    // bindings exist.
    if (animation == nullptr || s_Blendshapes != nullptr)
        return;
    FastPropertyName::Init(s_EmissionColorName, "_EmissionColor");
    SetSkinnedRootBoneHashQuery(&SkinnedRootBoneNameHash);
    // The objects are created before the calls below, which hand their addresses to the animation
    // module.
    s_Blendshapes = Make<BlendshapePropertyBinding>();
    s_Materials = Make<RendererAnimationBinding>();
    s_MaterialProperties = Make<RendererMaterialAnimationBinding>();
    s_Sprites = Make<SpriteRendererAnimationBinding>();
    s_RendererProperties = Make<FloatPropertyAnimationBinding>();
    s_RendererProperties->GetProperties().AddProperty("m_ReceiveShadows", &kAnimationBoolValue, GetReceiveShadows,
                                                      SetReceiveShadows, 0);
    s_RendererProperties->GetProperties().AddProperty("m_SortingOrder", &kAnimationIntValue, GetSortingOrderValue,
                                                      SetSortingOrderValue, 1);
    // Three of the bindings are registered for the same Renderer type and are told apart by their
    // binding kind.
    animation->RegisterAnimationBinding(SkinnedMeshRenderer::GetTypeStatic(), kBlendShapeBindingKind, s_Blendshapes);
    animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererBindingKind, s_Materials);
    animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererMaterialBindingKind, s_MaterialProperties);
    animation->RegisterAnimationBinding(SpriteRenderer::GetTypeStatic(), kSpriteRendererBindingKind, s_Sprites);
    animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererPropertyBindingKind, s_RendererProperties);
}

// Undoes the registration in reverse order. It does nothing if registration never took place, and
// registering again afterwards works because the pointers are cleared.
void UnregisterRendererAnimationBindings()
{
    if (s_Blendshapes == nullptr)
        return;
    // If the animation module is already gone there is nothing to unregister from, but the objects
    // below are still freed.
    if (IAnimation* animation = GetIAnimation())
    {
        // Null replaces each binding before its object is freed; otherwise the animation module
        // would keep pointers to released memory.
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererPropertyBindingKind, nullptr);
        animation->RegisterAnimationBinding(SpriteRenderer::GetTypeStatic(), kSpriteRendererBindingKind, nullptr);
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererMaterialBindingKind, nullptr);
        animation->RegisterAnimationBinding(Renderer::GetTypeStatic(), kRendererBindingKind, nullptr);
        animation->RegisterAnimationBinding(SkinnedMeshRenderer::GetTypeStatic(), kBlendShapeBindingKind, nullptr);
    }
    SetSkinnedRootBoneHashQuery(nullptr);
    Free(s_RendererProperties);
    Free(s_Sprites);
    Free(s_MaterialProperties);
    Free(s_Materials);
    Free(s_Blendshapes);
}

// These return null before registration and after unregistration, and the objects stay owned by
// this module.
BlendshapePropertyBinding* GetBlendshapePropertyBinding() { return s_Blendshapes; }
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding() { return s_Sprites; }
RendererAnimationBinding* GetRendererAnimationBinding() { return s_Materials; }
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding() { return s_MaterialProperties; }
FloatPropertyAnimationBinding* GetRendererPropertyAnimationBinding() { return s_RendererProperties; }
