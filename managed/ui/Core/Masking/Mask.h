#pragma once

// A stencil mask: its graphic writes one stencil bit per nesting level while
// drawing, and its canvas renderer pops that bit again after the children.
// The elements below draw only where every mask above them wrote.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine
{
    class Camera;
}

namespace VezozEngine::UI
{
    class Mask : public UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier
    {
        MRT_CLASS(Mask, UIBehaviour)
    public:
        // Nested masks beyond this depth have no stencil bit left.
        static constexpr int32_t kMaxDepth = 8;

        mrt::Ref<RectTransform> get_rectTransform();
        bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
        void set_showMaskGraphic(bool value);
        mrt::Ref<Graphic> get_graphic();

        // Active and with a graphic to write the stencil.
        virtual bool MaskEnabled();
        bool IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera) override;
        mrt::Ref<Material> GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial) override;

        void OnEnable() override;
        void OnDisable() override;

        static void Bind(mrt::ClassBuilder<Mask>& c);

    private:
        mrt::Ref<RectTransform> m_RectTransform;
        bool m_ShowMaskGraphic = true;
        mrt::Ref<Graphic> m_Graphic;
        mrt::Ref<Material> m_MaskMaterial;
        mrt::Ref<Material> m_UnmaskMaterial;
    };
}
