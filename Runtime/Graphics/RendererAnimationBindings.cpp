#include "Runtime/Graphics/RendererAnimationBindings.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

const AnimationValueType kAnimationSpriteValue{"Sprite"};

namespace
{
    constexpr const char kBlendShapePrefix[] = "blendShape.";
    constexpr size_t kBlendShapePrefixLength = sizeof(kBlendShapePrefix) - 1;
    constexpr const char kWeightsPath[] = "m_BlendShapeWeights.Array.data[";
    constexpr size_t kWeightsPathLength = sizeof(kWeightsPath) - 1;

    BlendshapePropertyBinding* s_Blendshapes = nullptr;
    SpriteRendererAnimationBinding* s_Sprites = nullptr;

    SkinnedMeshRenderer& SkinnedOf(const BoundCurve& bound) { return *static_cast<SkinnedMeshRenderer*>(bound.targetObject); }

    template<class T>
    T* Make()
    {
        return new (AllocateWithLabel(sizeof(T), kMemAnimation, alignof(T))) T();
    }

    template<class T>
    void Free(T*& binding)
    {
        if (binding == nullptr)
            return;
        binding->~T();
        FreeWithLabel(binding, kMemAnimation);
        binding = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Blend shapes

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    return SkinnedOf(bound).GetBlendShapeWeight(uint32_t(bound.propertyIndex));
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    SkinnedOf(bound).SetBlendShapeWeight(uint32_t(bound.propertyIndex), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    if (pptrCurve || propertyName == nullptr || std::strncmp(propertyName, kBlendShapePrefix, kBlendShapePrefixLength) != 0)
        return false;
    const char* channel = propertyName + kBlendShapePrefixLength;
    binding.attribute = Crc32End(Crc32UpdateBytes(Crc32Begin(), channel, std::strlen(channel)));
    return true;
}

const AnimationValueType* BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding,
                                                               BoundCurve& bound) const
{
    if (!target.Is<SkinnedMeshRenderer>())
        return nullptr;
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return nullptr;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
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
    if (size_t(index) >= channels.size())
        return core::string();
    return StringConcat(kBlendShapePrefix, channels[size_t(index)].name.c_str());
}

core::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const BoundCurve& bound) const
{
    return FormatString("%s%d]", kWeightsPath, bound.propertyIndex);
}

// ---------------------------------------------------------------------------
// Sprites

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, InstanceID value) const
{
    static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(value);
}

InstanceID SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    return static_cast<const SpriteRenderer*>(bound.targetObject)->GetSpriteID();
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    if (!pptrCurve || propertyName == nullptr || std::strcmp(propertyName, "m_Sprite") != 0)
        return false;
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
// Registration

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Blendshapes != nullptr)
        return;
    s_Blendshapes = Make<BlendshapePropertyBinding>();
    s_Sprites = Make<SpriteRendererAnimationBinding>();
    animation->RegisterAnimationBinding(SkinnedMeshRenderer::GetTypeStatic(), kBlendShapeBindingKind, s_Blendshapes);
    animation->RegisterAnimationBinding(SpriteRenderer::GetTypeStatic(), kSpriteRendererBindingKind, s_Sprites);
}

void UnregisterRendererAnimationBindings()
{
    if (s_Blendshapes == nullptr)
        return;
    if (IAnimation* animation = GetIAnimation())
    {
        animation->RegisterAnimationBinding(SkinnedMeshRenderer::GetTypeStatic(), kBlendShapeBindingKind, nullptr);
        animation->RegisterAnimationBinding(SpriteRenderer::GetTypeStatic(), kSpriteRendererBindingKind, nullptr);
    }
    Free(s_Blendshapes);
    Free(s_Sprites);
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding() { return s_Blendshapes; }
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding() { return s_Sprites; }
