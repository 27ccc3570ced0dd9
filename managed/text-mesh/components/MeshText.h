#pragma once

// The text component that draws through the scene's mesh renderer. It owns
// the main mesh, the mesh filter and the renderer of its object and one
// sub-mesh part per extra material; it queues itself once per change in
// the rebuild registry, which runs its update step before the cameras cull;
// and it drives the material side of the text: the font material, the
// instance copies, overlay, culling, masking keywords and padding.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/text-mesh/components/SubMeshParts.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/components/TextLayoutElement.h"

namespace VezozEngine::TextMesh
{
    class MTX_MeshText : public MTX_TextBase, public MTX_TextLayoutElement<MTX_MeshText>
    {
        MRT_CLASS(MTX_MeshText, MTX_TextBase)
    public:
        static constexpr const char* kMenuName = "Mesh/MeshText - Text";
        // The cull-mode property of the main material.
        static constexpr const char* kCullModeProperty = "_CullMode";
        static constexpr const char* kMaskInstanceSuffix = " Masking";
        // A reference that counts this many characters takes no more.
        static constexpr int32_t kCharactersPerReference = 16383;
        static constexpr int32_t kMeshHideFlags = 61;

        MTX_MeshText();
        ~MTX_MeshText() override;

        // ---- properties ----
        int32_t get_SortingLayerId();
        void set_SortingLayerId(int32_t value);
        int32_t get_SortingOrder();
        void set_SortingOrder(int32_t value);
        bool get_SizeRectToText() override { return componentProperty; }
        void set_SizeRectToText(bool value) override;
        mrt::Ref<mrt::Object> get_NoContainer() { return nullptr; }
        int32_t get_MaskMode() const { return maskMode; }
        void set_MaskMode(int32_t value);
        float get_MarginRectWidth() const { return marginRectWidth; }
        float get_MarginRectHeight() const { return marginRectHeight; }

        // ---- cached look-ups ----
        const mrt::Ref<Transform>& GetTransform();
        const mrt::Ref<Renderer>& GetRenderer();
        const mrt::Ref<MeshFilter>& GetMeshFilter();
        // Made with hide flags 61 and handed to the mesh filter when missing.
        const mrt::Ref<Mesh>& GetMesh();
        mrt::Ref<Mesh> get_Mesh() override { return GetMesh(); }

        // ---- public operations ----
        void ApplyMaskMode(int32_t mode);
        void ApplyMaskMode(int32_t mode, Vector4 clipRect);
        void ApplyMaskMode(int32_t mode, Vector4 clipRect, float softnessX, float softnessY);
        void SetMaskRect(Vector4 clipRect);
        void SetMaskRect(Vector4 clipRect, float softnessX, float softnessY);
        void SwitchMaskingOn();
        void SwitchMaskingOff();
        void RefreshMaskMaterial();
        void RebuildNowIgnoringActive();
        // Lays the string out without uploading; the component's own text
        // is laid out again at its next update.
        mrt::Ref<TextLayoutInfo> ComputeTextInfo(const mrt::Ref<mrt::String>& value);
        void ApplyEnvMapRotation();
        void ApplyPerspectiveFilter();
        void SetMeshFiltersVisible(bool state);
        void RemoveSubParts();
        void ReloadFontAsset() { PrepareFontAsset(); }
        // Screen pixels per world unit of the orthographic main camera, 1
        // without one: the distance field's edge width follows it.
        float ScreenPixelsPerUnit();

        // ---- engine messages and layout callbacks ----
        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDestroy() override;
        void OnDidApplyAnimationProperties() override;
        void OnTransformParentChanged() override;
        void OnRectTransformDimensionsChange() override;
        void LateUpdate();
        void PrepareLayoutWidth();
        void PrepareLayoutHeight();

        // The layout system's two callbacks.
        void CalculateLayoutInputHorizontal() override { PrepareLayoutWidth(); }
        void CalculateLayoutInputVertical() override { PrepareLayoutHeight(); }

        // ---- the UI graphic ----
        void SetAllDirty() override;
        void SetLayoutDirty() override;
        void SetVerticesDirty() override;
        void SetMaterialDirty() override;
        void UpdateMaterial() override;
        void Rebuild(UI::CanvasUpdate update) override;

        // ---- the base's operations ----
        void PrepareFontAsset() override;
        void ApplySharedMaterial(const mrt::Ref<Material>& material) override;
        mrt::Ref<Material> GetInstanceMaterial(const mrt::Ref<Material>& material) override;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetSharedMaterialArray() override;
        // IndexOutOfRangeException for an array shorter than the materials,
        // after the entries before were applied.
        void SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials) override;
        mrt::Ref<mrt::Array<mrt::Ref<Material>>> GetInstanceMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials) override;
        void FillColorChanged(Color32 value) override;
        void EdgeColorChanged(Color32 value) override;
        void EdgeWidthChanged(float value) override;
        void OverlayChanged() override;
        void CullingChanged() override;
        float ComputePadding() override;
        float ComputePaddingFor(const mrt::Ref<Material>& material) override;
        mrt::Ref<mrt::Array<Vector3>> GetRectCorners() override;
        void RebuildNow() override;
        void PushSingleMesh(const mrt::Ref<Mesh>& target, int32_t materialIndex) override;
        void PushMeshChannels(int32_t channels) override;
        void PushMeshData() override;
        void RecheckPadding() override;
        int32_t PrepareCharacterArrays(const mrt::Ref<mrt::Array<int32_t>>& points) override;
        Bounds GetCombinedBounds() override;
        void ShiftLineGeometry(int32_t firstElement, int32_t lastElement, float offset) override;
        void UpdateMarginRect() override;
        void SetSubMeshesActive(bool active) override;
        void ClearMeshGeometry(bool uploadMesh) override;
        mrt::Nullable<int32_t>* RememberedAlignmentSlot() override { return &rememberedAlignment; }
        // Lays the prepared code points out and uploads the vertex buffers.
        void BuildMesh() override;

        // The update step the registry's rebuild runs.
        void UpdateStep();
        void UpdateScaleData(float scale);
        // The material copies made for references past their character
        // limit: one per (material, overflow number), destroyed with the text.
        const std::map<std::pair<int32_t, int32_t>, mrt::Ref<Material>>& OverflowCopies() const { return overflowCopies; }

        static void Bind(mrt::ClassBuilder<MTX_MeshText>& c);

        // ---- fields, in declaration order ----
        bool savedAutoFit = false;
        float lastLossyScaleY = -1.0f;
        mrt::Ref<Renderer> meshRenderer;
        mrt::Ref<MeshFilter> meshFilter;
        int32_t codePointCapacity = 8;
        std::vector<mrt::Ref<MTX_MeshSubPart>> subMeshes;
        bool maskingActive = false;
        bool maskRefreshPending = false;
        int32_t maskMode = 0;
        Matrix4x4 envRotation{};
        mrt::Ref<mrt::Array<Vector3>> rectCorners;
        bool registered = false;
        int32_t buildPasses = 0;
        // The right-to-left setter's slot; stays the last field.
        mrt::Nullable<int32_t> rememberedAlignment;

    private:
        // The glyph or stand-in of the code c at i, its font and material.
        void PrepareElement(const mrt::Ref<mrt::Array<int32_t>>& points, int32_t i, int32_t c, int32_t& sprites);
        // True when it warned of a missing font.
        bool PrepareFont();
        // The sub-part at k (k of 1 or more) while the entries before exist.
        bool LivePart(size_t k) const;
        mrt::Ref<Material> OverflowCopy(const mrt::Ref<Material>& material, int32_t overflowNumber);
        // Counts the character in the reference in effect, moving past
        // full references to the material's overflow copies.
        void CountCharacter();
        void FinishReferences();
        void SwitchMasking(bool on);

        std::map<std::pair<int32_t, int32_t>, mrt::Ref<Material>> overflowCopies;
    };

    void RegisterMeshTextClasses(mrt::Assembly& textMesh);
}
