#pragma once

// The private copies of shared text materials: stencil copies for texts
// inside UI masks (one per base material and stencil value, counted) and
// fallback copies that draw a fallback font's atlas in the style of the
// text's own material (one per style material and atlas, destroyed at the
// next render notification after their last holder let go).

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::TextMesh
{
    struct StencilMaterialEntry
    {
        mrt::Ref<Material> baseMaterial;
        mrt::Ref<Material> stencilMaterial;
        int32_t useCount = 1;
        int32_t stencilId = 0;
    };

    struct FallbackMaterialEntry
    {
        int32_t styleMaterialId = 0;
        mrt::Ref<Material> styleMaterial;
        int64_t fallbackKey = 0;
        mrt::Ref<Material> fallbackMaterial;
        int32_t useCount = 0;
    };

    class MTX_MaterialRegistry
    {
    public:
        // Hidden, not saved, not editable, never unloaded automatically.
        static constexpr int32_t kCopyHideFlags = 61;

        // A base without the stencil reference is returned as it is, with a warning.
        static mrt::Ref<Material> AcquireStencilMaterial(const mrt::Ref<Material>& base, int32_t stencilId);
        static void ReleaseStencilUse(const mrt::Ref<Material>& stencilMaterial);
        // The stencil copy of base for the id, acquired before the copy a
        // graphic holds so far is released (so the same copy coming back
        // stays alive); the graphic then holds the new one.
        static mrt::Ref<Material> ReplaceHeldStencilMaterial(const mrt::Ref<Material>& base, int32_t stencilId, mrt::Ref<Material>& held);
        // (2 ^ enabled masks above the object, up to its root canvas) - 1, at most 255.
        static int32_t ComputeStencilMask(const mrt::Ref<GameObject>& gameObject);
        static mrt::Ref<Transform> FindStencilRootCanvas(const mrt::Ref<Transform>& transform);
        static mrt::Ref<Material> ApplyMaterialModifiers(const mrt::Ref<Component>& component, const mrt::Ref<Material>& material);
        static mrt::Ref<Material> WriteStencilProperties(const mrt::Ref<Material>& material, int32_t stencilId);
        static mrt::Ref<Material> FindBaseOfStencil(const mrt::Ref<Material>& stencilMaterial);
        static void RegisterStencilMaterial(const mrt::Ref<Material>& base, const mrt::Ref<Material>& stencilMaterial, int32_t stencilId);
        static void UnregisterStencilMaterial(const mrt::Ref<Material>& stencilMaterial);
        static void ReleaseByBaseMaterial(const mrt::Ref<Material>& base);
        static void DestroyAllStencilMaterials();

        // The key: the style material's instance id above, the atlas
        // texture's below. The font material must have a main texture.
        static int64_t FallbackKey(int32_t styleMaterialId, int32_t atlasTextureId);
        static mrt::Ref<Material> AcquireFallbackMaterial(const mrt::Ref<Material>& styleMaterial, const mrt::Ref<Material>& fontMaterial);
        static void RetainFallbackMaterial(const mrt::Ref<Material>& material);
        static void ReleaseFallbackUse(const mrt::Ref<Material>& material);
        static void DropFallbackUse(const mrt::Ref<Material>& material);
        static void PurgeFallbackMaterials();
        // The source's look with the destination's atlas and atlas floats.
        static void CopyPresetKeepingAtlas(const mrt::Ref<Material>& source, const mrt::Ref<Material>& destination);

        static void HandleCameraPreRender(mrt::Ref<Camera> camera);
        static void HandleCanvasesWillRender();

        // For tests: the entries, and a return to the start state (copies
        // destroyed, hooks removed).
        static const std::vector<StencilMaterialEntry>& StencilEntries();
        static int32_t FallbackCount();
        static bool PurgePending();
        static void ResetForTests();
    };
}
