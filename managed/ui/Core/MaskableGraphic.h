#pragma once

// The base of every drawable UI element that takes part in masking: below
// stencil masks it draws with a stencil-testing copy of its material, below a
// rect mask it takes the mask's clip rectangle and culls itself outside it,
// and it raises an event whenever its culled state changes.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/ui/Core/Culling/IClippable.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Masking/IMaskable.h"

namespace VezozEngine::UI
{
    class RectMask2D;

    class MaskableGraphic : public Graphic, public IClippable, public IMaskable, public IMaterialModifier
    {
        MRT_CLASS(MaskableGraphic, Graphic)
    public:
        // Raised with the new culled state.
        class CullStateChangedEvent final : public Events::VezozEvent<bool>
        {
            MRT_CLASS(CullStateChangedEvent, Events::VezozEvent<bool>)
        };

        MaskableGraphic();

        bool get_maskable() { return m_Maskable; }
        void set_maskable(bool value);
        mrt::Ref<CullStateChangedEvent> get_onCullStateChanged() { return m_OnCullStateChanged; }
        void set_onCullStateChanged(mrt::Ref<CullStateChangedEvent> value) { m_OnCullStateChanged = std::move(value); }

        mrt::Ref<Material> GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial) override;

        // IClippable
        mrt::Ref<GameObject> get_gameObject() override { return Component::get_gameObject(); }
        mrt::Ref<RectTransform> get_rectTransform() override { return Graphic::get_rectTransform(); }
        void Cull(Rect clipRect, bool validRect) override;
        void SetClipRect(Rect clipRect, bool validRect) override;
        void RecalculateClipping() override;

        // IMaskable
        void RecalculateMasking() override;

        void OnEnable() override;
        void OnDisable() override;
        void OnTransformParentChanged() override;
        void OnCanvasHierarchyChanged() override;

        static void Bind(mrt::ClassBuilder<MaskableGraphic>& c);

    protected:
        // The stencil depth is recomputed at the next material modification.
        bool m_ShouldRecalculateStencil = true;
        // One reference held in the stencil material cache.
        mrt::Ref<Material> m_MaskMaterial;
        mrt::Ref<RectMask2D> m_ParentMask;
        bool m_Maskable = true;
        mrt::Ref<CullStateChangedEvent> m_OnCullStateChanged;
        // The number of enabled masks above, as last computed.
        int32_t m_StencilValue = 0;

    private:
        // The graphic's rectangle in its root canvas's space (world space
        // without a canvas).
        Rect get_rootCanvasRect();
        void UpdateCull(bool cull);
        void UpdateClipParent();
        mrt::Ref<IClippable> AsClippable() { return mrt::Ref<IClippable>(static_cast<IClippable*>(this)); }

        mrt::Ref<mrt::Array<Vector3>> m_Corners;
    };

    // The maskable graphic, stencil masks, rect clipping and mesh effects.
    void RegisterMaskingClasses(mrt::Assembly& ui);
}
