/*
 * Decides how one UI graphic is masked, along two separate paths. For stencil masks, events set
 * m_ShouldRecalculateStencil and mark the material dirty; GetModifiedMaterial later counts the
 * masks above and swaps in a shared copy from the StencilMaterial cache. For rect masks,
 * UpdateClipParent registers the graphic with the nearest one, and Cull and SetClipRect apply the
 * rectangle to the canvas renderer. Enabling, disabling, reparenting and canvas changes refresh
 * both paths, and each cached material reference taken here has to be given back through
 * StencilMaterial::Remove.
 */
#include "managed/ui/Core/MaskableGraphic.h"

#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Core/Masking/MaskUtilities.h"
#include "managed/ui/Core/Masking/StencilMaterial.h"

namespace VezozEngine::UI
{
    using Rendering::ColorWriteMask;
    using Rendering::CompareFunction;
    using Rendering::StencilOp;

    // The four-element corner array is allocated once and reused by every get_rootCanvasRect call.
    MaskableGraphic::MaskableGraphic() : m_OnCullStateChanged(mrt::New<CullStateChangedEvent>()), m_Corners(mrt::Array<Vector3>::New(4)) {}

    void MaskableGraphic::set_maskable(bool value)
    {
        if (value == m_Maskable)
            return;
        m_Maskable = value;
        // The next GetModifiedMaterial recounts the masks: with maskable off the depth becomes 0
        // and the base material is used as it is.
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    mrt::Ref<Material> MaskableGraphic::GetModifiedMaterial(const mrt::Ref<Material>& baseMaterial)
    {
        mrt::Ref<Material> toUse = baseMaterial;
        if (m_ShouldRecalculateStencil)
        {
            // The count stops at this canvas, so masks above a canvas that sorts on its own do not
            // reach this graphic.
            const mrt::Ref<Transform> rootCanvas = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
            m_StencilValue = m_Maskable ? MaskUtilities::GetStencilDepth(get_transform(), rootCanvas) : 0;
            m_ShouldRecalculateStencil = false;
        }

        // A mask on this object builds the stencil material for it itself.
        const mrt::Ref<Mask> maskComponent = GetComponent<Mask>();
        if (m_StencilValue > 0 && !(maskComponent && maskComponent->IsActive()))
        {
            // One low bit per mask above: depth 2 gives (1 << 2) - 1 = 3. With 3 as both reference
            // and read mask, Equal passes only where both masks wrote, and the write mask 0 with
            // Keep leaves the stencil untouched.
            const int32_t bits = (1 << m_StencilValue) - 1;
            const mrt::Ref<Material> maskMat =
                StencilMaterial::Add(toUse, bits, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, bits, 0);
            // Released only after the new reference is taken. If Add returned the same copy, its
            // count goes 1, 2, 1; the reverse order would reach 0 and destroy the copy about to be
            // used.
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = maskMat;
            toUse = m_MaskMaterial;
        }
        return toUse;
    }

    void MaskableGraphic::Cull(Rect clipRect, bool validRect)
    {
        // Both rectangles must be in root canvas space to be comparable. An invalid clip rectangle
        // means nothing is visible, so it culls the graphic.
        const bool cull = !validRect || !clipRect.Overlaps(get_rootCanvasRect(), true);
        UpdateCull(cull);
    }

    void MaskableGraphic::UpdateCull(bool cull)
    {
        const mrt::Ref<CanvasRenderer> renderer = get_canvasRenderer();
        // Stops here when the state is unchanged, so listeners hear only real transitions. The
        // renderer is updated before the event, which lets a listener read the new state from it.
        if (renderer->get_cull() == cull)
            return;
        renderer->set_cull(cull);
        UISystemProfilerApi::AddMarker(mrt::Str("MaskableGraphic.cullingChanged"), mrt::RefTo<Object>(this));
        m_OnCullStateChanged->Invoke(cull);
        OnCullingChanged();
    }

    void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
    {
        // An invalid rectangle turns clipping off here, while in Cull it hides the graphic.
        if (validRect)
            get_canvasRenderer()->EnableRectClipping(clipRect);
        else
            get_canvasRenderer()->DisableRectClipping();
    }

    Rect MaskableGraphic::get_rootCanvasRect()
    {
        get_rectTransform()->GetWorldCorners(m_Corners);
        if (Alive(get_canvas()))
        {
            const Matrix4x4 mat = get_canvas()->get_rootCanvas()->get_transform()->get_worldToLocalMatrix();
            for (int32_t i = 0; i < 4; ++i)
                (*m_Corners)[i] = mat.MultiplyPoint((*m_Corners)[i]);
        }
        const Vector3 c0 = (*m_Corners)[0];
        const Vector3 c2 = (*m_Corners)[2];
        // Built from two opposite corners: (10, 20) and (110, 70) give x 10, y 20, width 100,
        // height 50. Width or height is negative when corner 2 lies left of or below corner 0 in
        // canvas space.
        return Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
    }

    void MaskableGraphic::UpdateClipParent()
    {
        // A graphic that is inactive or not maskable gets no parent, which makes the block below
        // leave the old mask. In that test, newParent is dereferenced only when it equals the
        // non-null m_ParentMask.
        const mrt::Ref<RectMask2D> newParent = (m_Maskable && IsActive()) ? MaskUtilities::GetRectMaskForClippable(AsClippable()) : nullptr;

        // The old mask switches this graphic's clipping off and forgets it.
        if (m_ParentMask && (newParent != m_ParentMask || !newParent->IsActive()))
        {
            m_ParentMask->RemoveClippable(AsClippable());
            // The old mask may have left the graphic culled, and it no longer updates it, so the
            // graphic is made visible here.
            UpdateCull(false);
        }

        // Again when it is already the parent: the mask then recomputes.
        if (newParent && newParent->IsActive())
            newParent->AddClippable(AsClippable());

        m_ParentMask = newParent;
    }

    void MaskableGraphic::RecalculateClipping() { UpdateClipParent(); }

    // Reached from MaskUtilities::NotifyStencilStateChanged when a mask above changes. It only
    // drops the cached copy and marks the depth stale; the count itself waits for the next
    // GetModifiedMaterial.
    void MaskableGraphic::RecalculateMasking()
    {
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = nullptr;
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MaskableGraphic::OnEnable()
    {
        Graphic::OnEnable();
        m_ShouldRecalculateStencil = true;
        UpdateClipParent();
        SetMaterialDirty();
        // A mask counts towards the depth only while its graphic is active, so enabling this
        // graphic changes the depth of everything below a mask on the same object.
        if (GetComponent<Mask>())
            MaskUtilities::NotifyStencilStateChanged(mrt::RefTo<Component>(this));
    }

    void MaskableGraphic::OnDisable()
    {
        Graphic::OnDisable();
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
        // Once IsActive() is false this finds no parent, so the graphic leaves its rect mask and
        // is no longer culled.
        UpdateClipParent();
        StencilMaterial::Remove(m_MaskMaterial);
        // Cleared along with the release, so that a later Remove gets null and does not give the
        // same reference back twice.
        m_MaskMaterial = nullptr;
        if (GetComponent<Mask>())
            MaskUtilities::NotifyStencilStateChanged(mrt::RefTo<Component>(this));
    }

    void MaskableGraphic::OnTransformParentChanged()
    {
        Graphic::OnTransformParentChanged();
        // A disabled graphic needs no update now, as OnEnable repeats the same three steps.
        if (!get_isActiveAndEnabled())
            return;
        m_ShouldRecalculateStencil = true;
        UpdateClipParent();
        SetMaterialDirty();
    }

    void MaskableGraphic::OnCanvasHierarchyChanged()
    {
        Graphic::OnCanvasHierarchyChanged();
        if (!get_isActiveAndEnabled())
            return;
        m_ShouldRecalculateStencil = true;
        UpdateClipParent();
        SetMaterialDirty();
    }

    void MaskableGraphic::Bind(mrt::ClassBuilder<MaskableGraphic>& c)
    {
        // Only the settings are bound as serialized fields. Depth, parent mask and stencil
        // material are worked out again at run time.
        c.Field("m_Maskable", &MaskableGraphic::m_Maskable).Protected().Attr<SerializeField>();
        c.Field("m_OnCullStateChanged", &MaskableGraphic::m_OnCullStateChanged).Protected().Attr<SerializeField>();
    }
}
