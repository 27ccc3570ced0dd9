/*
 * Turns a graphic into a stencil mask by supplying two materials: one that writes this level's bit
 * while the graphic draws, and a pop material on the canvas renderer that takes the bit away
 * again. GetModifiedMaterial derives both from the number of masks above and holds one
 * StencilMaterial reference for each. OnEnable and OnDisable switch the pop instruction, mark the
 * graphic dirty and tell the elements below to recount their depth. Raycasts are limited to the
 * rectangle, whatever shape the graphic draws.
 */
#include "managed/ui/Core/Masking/Mask.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Masking/MaskUtilities.h"
#include "managed/ui/Core/Masking/StencilMaterial.h"

namespace VezozEngine::UI
{
    using Rendering::ColorWriteMask;
    using Rendering::CompareFunction;
    using Rendering::StencilOp;

    mrt::Ref<RectTransform> Mask::get_rectTransform()
    {
        if (!m_RectTransform)
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    void Mask::set_showMaskGraphic(bool value)
    {
        if (m_ShowMaskGraphic == value)
            return;
        m_ShowMaskGraphic = value;
        // Visibility changes only the colour write mask, so a new material is enough and the
        // elements below need no notice.
        if (get_graphic())
            get_graphic()->SetMaterialDirty();
    }

    mrt::Ref<Graphic> Mask::get_graphic()
    {
        // Only a found graphic is cached. While there is none, each call looks again, so one added
        // later is picked up.
        if (!m_Graphic)
            m_Graphic = GetComponent<Graphic>();
        return m_Graphic;
    }

    bool Mask::MaskEnabled() { return IsActive() && get_graphic(); }

    bool Mask::IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera)
    {
        // A disabled mask filters nothing and lets every location through.
        if (!get_isActiveAndEnabled())
            return true;
        return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
    }

    mrt::Ref<Material> Mask::GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial)
    {
        if (!MaskEnabled())
            return baseMaterial;

        const mrt::Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
        // Counting starts at the parent, so this mask is not included: an outermost mask gets
        // depth 0.
        const int32_t stencilDepth = MaskUtilities::GetStencilDepth(get_transform(), root);
        // Depth 7 is the last that fits: its bit is 1 << 7 = 128, and together with the bits below
        // it fills the 8-bit value 255.
        if (stencilDepth >= kMaxDepth)
        {
            Debug::LogError(mrt::Str("Attempting to use a stencil mask nested deeper than 8 masks: it draws without masking"), get_gameObject());
            return baseMaterial;
        }

        // Without colour writes the graphic is invisible but still marks the stencil, so the
        // masking keeps working.
        const ColorWriteMask colour = m_ShowMaskGraphic ? ColorWriteMask::All : static_cast<ColorWriteMask>(0);
        const mrt::Ref<CanvasRenderer> renderer = get_graphic()->get_canvasRenderer();
        mrt::Ref<Material> unmaskMaterial;
        // Each new reference is taken before the old one is released, so an
        // unchanged material never leaves the cache.
        if (stencilDepth == 0)
        {
            // The outermost mask has no earlier bits to test. It writes 1 wherever it draws, and
            // its pop material below sets the stencil back to 0 over the same area.
            const mrt::Ref<Material> maskMaterial = StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colour);
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = maskMaterial;
            unmaskMaterial = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, static_cast<ColorWriteMask>(0));
        }
        else
        {
            // At depth 2 the bit is 4, below is 3 and both is 7. The mask draws only where the two
            // outer masks left 3, and Replace turns that value into 7.
            const int32_t desiredStencilBit = 1 << stencilDepth;
            const int32_t below = desiredStencilBit - 1;
            const int32_t both = desiredStencilBit | below;
            const mrt::Ref<Material> maskMaterial =
                StencilMaterial::Add(baseMaterial, both, StencilOp::Replace, CompareFunction::Equal, colour, below, both);
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = maskMaterial;
            renderer->set_hasPopInstruction(true);
            // The undo for the nested case: at depth 2 the reference is 3 and the write mask 7, so
            // pixels holding 7 match on their low two bits and go back to 3, which leaves the
            // outer masks intact.
            unmaskMaterial =
                StencilMaterial::Add(baseMaterial, below, StencilOp::Replace, CompareFunction::Equal, static_cast<ColorWriteMask>(0), below, both);
        }
        StencilMaterial::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = unmaskMaterial;
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_UnmaskMaterial, 0);
        return m_MaskMaterial;
    }

    void Mask::OnEnable()
    {
        UIBehaviour::OnEnable();
        if (get_graphic())
        {
            get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
            // The notification below skips the mask's own object, so its graphic has to be marked
            // dirty here to ask for the stencil material.
            get_graphic()->SetMaterialDirty();
        }
        MaskUtilities::NotifyStencilStateChanged(mrt::RefTo<Component>(this));
    }

    void Mask::OnDisable()
    {
        UIBehaviour::OnDisable();
        if (get_graphic())
        {
            get_graphic()->SetMaterialDirty();
            // Undoes what OnEnable and GetModifiedMaterial set on the renderer, so that no pop is
            // drawn for a mask that no longer writes its bit.
            get_graphic()->get_canvasRenderer()->set_hasPopInstruction(false);
            get_graphic()->get_canvasRenderer()->set_popMaterialCount(0);
        }
        StencilMaterial::Remove(m_MaskMaterial);
        // With both fields null, the next GetModifiedMaterial after a new enable has nothing old
        // to release.
        m_MaskMaterial = nullptr;
        StencilMaterial::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = nullptr;
        // The elements below only mark their depth stale here. They recount at their next material
        // update, when this mask no longer counts.
        MaskUtilities::NotifyStencilStateChanged(mrt::RefTo<Component>(this));
    }

    void Mask::Bind(mrt::ClassBuilder<Mask>& c)
    {
        c.Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic).Private().Attr<SerializeField>();
    }
}
