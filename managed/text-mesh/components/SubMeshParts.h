#pragma once

// The child objects that draw a text's extra materials: material reference
// k (k of 1 or more) of a text draws through sub-mesh part k, which owns
// the child's mesh, holds the reference's material, font or sprite sheet
// and padding, and makes its parent text rebuild when it needs new
// vertices. The mesh variant sits beside a mesh filter and renderer, the
// canvas variant is a maskable UI graphic on a rectangle that covers the
// text's. Both reach their text only through the text base.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/ui/Core/MaskableGraphic.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // A component of the owner's object, looked up again when the cached
    // one is missing or destroyed.
    template <class T> const mrt::Ref<T>& CachedComponent(Component& owner, mrt::Ref<T>& cache)
    {
        if (!Object::op_Implicit(cache))
            cache = owner.GetComponent<T>();
        return cache;
    }

    // The fixed texts of the parts' object names and instance copies.
    struct MTX_SubPartNames
    {
        static constexpr const char* kMeshPrefix = "MeshText SubMesh [";
        static constexpr const char* kCanvasPrefix = "MeshText UI SubObject [";
        static constexpr const char* kSuffix = "]";
        static constexpr int32_t kMeshHideFlags = 61;
    };

    class MTX_MeshSubPart final : public MonoBehaviour
    {
        MRT_CLASS(MTX_MeshSubPart, MonoBehaviour)
    public:
        // ArgumentException for a reference without a material.
        static mrt::Ref<MTX_MeshSubPart> CreateSubObject(const mrt::Ref<MTX_TextBase>& text, const MaterialReference& reference);
        // A copy with the source's keywords, named with the instance suffix.
        static mrt::Ref<Material> MakeInstanceMaterial(const mrt::Ref<Material>& source);

        const mrt::Ref<Material>& GetSharedMaterial() const { return sharedMaterial; }
        void AssignSharedMaterial(const mrt::Ref<Material>& material);
        mrt::Ref<Material> GetInstanceMaterial() { return InstanceMaterialFor(sharedMaterial); }
        mrt::Ref<Material> InstanceMaterialFor(const mrt::Ref<Material>& material);
        void SetMaterial(const mrt::Ref<Material>& material);
        // The old one released before the new one is retained.
        void SetFallbackMaterial(const mrt::Ref<Material>& material);
        float ComputeMaterialPadding();
        void UpdatePadding(bool extraPadding, bool bold);
        // Never rebuilds the part: it makes the parent text rebuild.
        void MarkVerticesDirty();
        void MarkMaterialDirty() { ApplyMaterial(); }
        mrt::Ref<Material> CurrentRendererMaterial();
        // Made with hide flags 61 on first use and handed to the mesh filter.
        const mrt::Ref<Mesh>& GetPartMesh();
        void SetPartMesh(const mrt::Ref<Mesh>& value) { partMesh = value; }

        const mrt::Ref<Renderer>& GetMeshRenderer();
        const mrt::Ref<MeshFilter>& GetMeshFilter();
        void ApplyMaterial();
        void DestroyLater();
        // Centre and size of the first n vertices of the part's mesh in x
        // and y; the size's z is 0.1.
        static void FitBox(const mrt::Ref<Mesh>& mesh, int32_t vertexCount, Vector3& centre, Vector3& size);

        void OnEnable();
        void OnDisable();
        void OnDestroy();

        static void Bind(mrt::ClassBuilder<MTX_MeshSubPart>& c);

        mrt::Ref<MTX_FontAssetData> fontAsset;
        mrt::Ref<MTX_SpriteAssetData> spriteSet;
        mrt::Ref<Material> instanceMaterial;
        mrt::Ref<Material> sharedMaterial;
        mrt::Ref<Material> fallbackMaterial;
        mrt::Ref<Material> fallbackSource;
        bool isAssetMaterial = false;
        float padding = 0.0f;
        mrt::Ref<Renderer> meshRenderer;
        mrt::Ref<MeshFilter> meshFilter;
        mrt::Ref<Mesh> partMesh;
        // The text holds its parts and they are its children: held weakly.
        mrt::WeakRef<MTX_TextBase> ownerText;
        bool registered = false;
    };

    class MTX_CanvasSubPart final : public UI::MaskableGraphic
    {
        MRT_CLASS(MTX_CanvasSubPart, UI::MaskableGraphic)
    public:
        static mrt::Ref<MTX_CanvasSubPart> CreateSubObject(const mrt::Ref<MTX_TextBase>& text, const MaterialReference& reference);
        static mrt::Ref<Material> MakeInstanceMaterial(const mrt::Ref<Material>& source);

        const mrt::Ref<Material>& GetSharedMaterial() const { return sharedMaterial; }
        void AssignSharedMaterial(const mrt::Ref<Material>& material);
        mrt::Ref<Material> GetInstanceMaterial() { return InstanceMaterialFor(sharedMaterial); }
        mrt::Ref<Material> InstanceMaterialFor(const mrt::Ref<Material>& material);
        void SetMaterial(const mrt::Ref<Material>& material);
        void SetFallbackMaterial(const mrt::Ref<Material>& material);
        float ComputeMaterialPadding();
        void UpdatePadding(bool extraPadding, bool bold);
        void MarkVerticesDirty();
        mrt::Ref<Material> CurrentRendererMaterial();
        // Made with hide flags 61 on first use; the text uploads into it.
        const mrt::Ref<Mesh>& GetPartMesh();
        void SetPartMesh(const mrt::Ref<Mesh>& value) { partMesh = value; }
        void ApplyMaterialNow();
        // The parent text's pivot, while the part is active.
        void SyncPivot();

        // The UI graphic's operations.
        mrt::Ref<Texture> get_mainTexture() override;
        mrt::Ref<Material> get_materialForRendering() override;
        mrt::Ref<Material> GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial) override;
        void SetAllDirty() override {}
        void SetLayoutDirty() override {}
        void SetVerticesDirty() override { MarkVerticesDirty(); }
        // Applies at once; the part is never queued for a canvas rebuild.
        void SetMaterialDirty() override;
        void UpdateGeometry() override;
        void Rebuild(UI::CanvasUpdate update) override;
        void UpdateMaterial() override;
        void Cull(Rect clipRect, bool validRect) override;
        void RecalculateMasking() override;

        void OnEnable() override;
        void OnDisable() override;
        void OnDestroy() override;
        void OnTransformParentChanged() override;

        static void Bind(mrt::ClassBuilder<MTX_CanvasSubPart>& c);

        mrt::Ref<MTX_FontAssetData> fontAsset;
        mrt::Ref<MTX_SpriteAssetData> spriteSet;
        mrt::Ref<Material> instanceMaterial;
        mrt::Ref<Material> sharedMaterial;
        mrt::Ref<Material> fallbackMaterial;
        mrt::Ref<Material> fallbackSource;
        bool isAssetMaterial = false;
        float padding = 0.0f;
        mrt::Ref<CanvasRenderer> canvasRenderer;
        mrt::Ref<Mesh> partMesh;
        mrt::WeakRef<MTX_TextBase> ownerText;
        bool registered = false;
        bool materialDirty = false;
        int32_t materialIndex = 0;

    private:
        bool disabling = false;

    public:
        // What the material modification holds, for tests.
        const mrt::Ref<Material>& MaskMaterial() const { return m_MaskMaterial; }
        int32_t StencilValue() const { return m_StencilValue; }
    };

    void RegisterSubMeshPartClasses(mrt::Assembly& textMesh);
}
