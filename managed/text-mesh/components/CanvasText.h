#pragma once

// The rich-text component of the UI canvas: it lays its text out inside its
// RectTransform and hands the meshes to canvas renderers (its own for
// material 0, one child sub-mesh object per further material). It takes
// part in the UI rebuild cycle with queued-once flags: stage 0 fits the
// rectangle to the text when asked, stage 3 regenerates and pushes the
// material. Around the generator it prepares characters and materials,
// keeps its canvas materials (shared, instance, stencil copies, the soft
// mask), answers the layout system and moves mesh data to the renderers.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/text-mesh/components/TextLayoutElement.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasSubPart;

    class MTX_CanvasText : public MTX_TextBase, public MTX_TextLayoutElement<MTX_CanvasText>
    {
        MRT_CLASS(MTX_CanvasText, MTX_TextBase)
        // The material the font preparation took over from baseMaterial;
        // switching the soft mask off returns to it (else to the font's).
        mrt::Ref<Material> m_TakenOverMaterial;

    public:
        mrt::Nullable<int32_t>* RememberedAlignmentSlot() override { return &rememberedAlignment; }
        using SubPartArray = mrt::Array<mrt::Ref<MTX_CanvasSubPart>>;

        // A material reference draws at most this many quads (one mesh's worth).
        static constexpr int32_t kQuadsPerReference = 16383;
        static constexpr int32_t kSpriteCodeBase = 0xE000;

        MTX_CanvasText();
        ~MTX_CanvasText() override;

        // ---- accessors ----
        mrt::Ref<Mesh> get_Mesh() override { return mesh; }
        // Fetched from the object on first use.
        mrt::Ref<CanvasRenderer> get_CanvasRenderer();
        bool get_AutoFitRect() const { return componentProperty; }
        void set_AutoFitRect(bool value);
        bool get_SizeRectToText() override { return get_AutoFitRect(); }
        void set_SizeRectToText(bool value) override { set_AutoFitRect(value); }
        float get_InnerWidth() const { return marginRectWidth; }
        float get_InnerHeight() const { return marginRectHeight; }
        Vector4 get_MaskOffset() const { return maskOffset; }
        void set_MaskOffset(Vector4 value);

        // ---- the rebuild cycle ----
        void SetAllDirty() override;
        void SetLayoutDirty() override;
        void SetVerticesDirty() override;
        void SetMaterialDirty() override;
        void Rebuild(UI::CanvasUpdate stage) override;
        void RegenerateIfDirty();
        void RebuildNow() override;
        void ForceRegenerateEvenInactive();
        // The layout of another string; the component's text stays.
        mrt::Ref<TextLayoutInfo> ComputeTextInfo(const mrt::Ref<mrt::String>& value);
        mrt::Ref<Canvas> FindActiveCanvas();

        // ---- engine messages ----
        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDestroy() override;
        void LateUpdate();
        void OnRectTransformDimensionsChange() override;
        void OnTransformParentChanged() override;
        void OnCanvasHierarchyChanged() override;
        void OnDidApplyAnimationProperties() override;

        // ---- sub-mesh objects ----
        void SetSubMeshesActive(bool active) override;
        void SyncSubMeshPivots();
        using MTX_TextBase::CrossFadeColor;
        // Forwarded to the sub-mesh objects only.
        void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
        void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;

        // ---- character and font preparation ----
        int32_t PrepareCharacterArrays(const mrt::Ref<mrt::Array<int32_t>>& codes) override;
        void PrepareFontAsset() override;
        void ReloadFontAsset() { PrepareFontAsset(); }

        // ---- materials ----
        mrt::Ref<Material> get_materialForRendering() override;
        void UpdateMaterial() override;
        mrt::Ref<Material> GetInstanceMaterial(const mrt::Ref<Material>& material) override;
        void ApplySharedMaterial(const mrt::Ref<Material>& material) override;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetSharedMaterialArray() override;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetInstanceMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& unused) override;
        void SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials) override;
        void FillColorChanged(Color32 value) override;
        void EdgeColorChanged(Color32 value) override;
        void EdgeWidthChanged(float value) override;
        void OverlayChanged() override;
        void CullingChanged() override;
        void ApplyPerspectiveFilter();
        void RefreshEnvironmentMatrix();
        float ComputePadding() override;
        float ComputePaddingFor(const mrt::Ref<Material>& material) override;
        void RecheckPadding() override;

        // ---- masking, clipping and culling ----
        mrt::Ref<Material> GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial) override;
        void RecalculateMasking() override;
        void RecalculateClipping() override;
        void Cull(Rect clipRect, bool validRect) override;
        void EnableSoftMask();
        void DisableSoftMask();
        void RefreshClipRect();

        // ---- layout element ----
        void CalculateLayoutInputHorizontal() override;
        void CalculateLayoutInputVertical() override;

        // ---- rectangle, bounds and mesh hand-off ----
        void UpdateMarginRect() override;
        mrt::Ref<mrt::Array<Vector3>> GetRectCorners() override;
        Bounds GetCombinedBounds() override;
        void ClearAllMeshes() override;
        // A missing mesh is refused with a warning.
        void PushSingleMesh(const mrt::Ref<Mesh>& target, int32_t materialIndex) override;
        void PushMeshChannels(int32_t channels) override;
        void PushMeshData() override;
        void ResizeMainMesh(int32_t capacity);
        void ShiftLineGeometry(int32_t firstElement, int32_t lastElement, float offset) override;
        void RefreshSdfScale(float lossyScaleY);
        // What the distance-field scale is multiplied by for the canvas's
        // render mode (1 without a canvas).
        float CanvasScaleFactor(float lossyScaleY);
        void BuildMesh() override;

        static void Bind(mrt::ClassBuilder<MTX_CanvasText>& c);

        // ---- fields, in declaration order ----
        mrt::Ref<SubPartArray> subMeshObjects;
        float lastLossyScaleY = -1.0f;
        mrt::Ref<mrt::Array<Vector3>> rectCorners;
        mrt::Ref<CanvasRenderer> canvasRenderer;
        mrt::Ref<Canvas> canvas;
        bool firstAllocation = false;
        int32_t initialBufferSize = 8;
        bool softMaskEnabled = false;
        mrt::Ref<Material> baseMaterial;
        bool clipRectSet = false;
        int32_t stencilId = 0;
        Vector4 maskOffset{0.0f, 0.0f, 0.0f, 0.0f};
        Matrix4x4 environmentMatrix{};
        bool eventsRegistered = false;
        int32_t layoutPassCount = 0;
        // The alignment kept by the right-to-left setter.
        mrt::Nullable<int32_t> rememberedAlignment;

    private:
        // The glyph or stand-in of the code c at i, its font and material.
        void PrepareElement(const mrt::Ref<mrt::Array<int32_t>>& codes, int32_t i, int32_t c, int32_t& sprites);
        mrt::Ref<UI::ICanvasElement> AsElement();
        // Awake's collection of the sub-mesh children, from index 1.
        void CollectSubMeshObjects();
        // None past the array's end.
        const mrt::Ref<MTX_CanvasSubPart>& SubMeshAt(int32_t index) const;
        // The mesh of material index m: the component's own for 0, else its sub-mesh object's.
        mrt::Ref<Mesh> MeshForIndex(int32_t m);
        mrt::Ref<CanvasRenderer> RendererForIndex(int32_t m);
        // Given to the renderer at once (material 0) with the main texture
        // of the second material.
        void PushToRenderer(const mrt::Ref<Material>& material, const mrt::Ref<Material>& textureSource);
        // The instance copy, made from the shared material when missing, in use.
        void UseInstanceMaterial();
        // Of the layout result; 1 without one.
        int32_t MaterialCount() const;
        void PrepareSubMeshObject(int32_t m);
        void SizeMeshBlock(int32_t m);
    };

    void RegisterCanvasTextClasses(mrt::Assembly& textMesh);
}
