/*
 * Computes the rectangle shared by this mask and the masks around it and passes it to the
 * registered targets, which then clip and cull themselves. Enabling puts the mask into the clipper
 * registry, whose Cull calls PerformClipping. Changes to the targets or the hierarchy only set
 * flags, and the next PerformClipping acts on them. The canvas is cached and looked up again once
 * it is dead or the canvas hierarchy has changed.
 */
#include "managed/ui/Core/Culling/RectMask2D.h"

#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Culling/Clipping.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Core/Masking/MaskUtilities.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    RectMask2D::RectMask2D()
        : m_VertexClipper(mrt::New<RectangularVertexClipper>()), m_Clippers(mrt::New<mrt::List<mrt::Ref<RectMask2D>>>()),
          m_LastClipRectCanvasSpace(Rect::get_zero()), m_Corners(mrt::Array<Vector3>::New(4))
    {
    }

    mrt::Ref<RectTransform> RectMask2D::get_rectTransform()
    {
        if (!m_RectTransform)
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    Rect RectMask2D::get_canvasRect() { return m_VertexClipper->GetCanvasRect(get_rectTransform(), Canvas_()); }

    mrt::Ref<Canvas> RectMask2D::Canvas_()
    {
        if (!Alive(m_Canvas))
        {
            const mrt::Ref<mrt::List<mrt::Ref<Canvas>>> canvases = ListPool<mrt::Ref<Canvas>>::Get();
            get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
            // The search runs from this object outwards and skips inactive objects, so the last
            // entry is the outermost canvas. With no canvas found the cache stays null and the
            // next call searches again.
            m_Canvas = canvases->Count() > 0 ? (*canvases)[canvases->Count() - 1] : nullptr;
            ListPool<mrt::Ref<Canvas>>::Release(canvases);
        }
        return m_Canvas;
    }

    Rect RectMask2D::RootCanvasRect()
    {
        get_rectTransform()->GetWorldCorners(m_Corners);
        // Reads the cached field without a lookup, so PerformClipping calls Canvas_() before it
        // gets here. Without a canvas the corners would stay in world space.
        if (m_Canvas)
        {
            const mrt::Ref<Transform> root = m_Canvas->get_rootCanvas()->get_transform();
            for (int32_t i = 0; i < 4; ++i)
                (*m_Corners)[i] = root->InverseTransformPoint((*m_Corners)[i]);
        }
        // Corner 0 is the bottom left and corner 2 the top right, which is enough to build the
        // rectangle.
        const Vector3 c0 = (*m_Corners)[0];
        const Vector3 c2 = (*m_Corners)[2];
        return Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
    }

    bool RectMask2D::IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera)
    {
        // A disabled mask lets the ray through rather than blocking it, since it no longer limits
        // what is visible.
        if (!get_isActiveAndEnabled())
            return true;
        return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
    }

    void RectMask2D::PerformClipping()
    {
        if (!Canvas_())
            return;

        // Collecting the masks walks the hierarchy, so it is done only after a change was flagged.
        // The rectangles themselves are read afresh on each call, because a mask can move without
        // a flag.
        if (m_ShouldRecalculateClipRects)
        {
            MaskUtilities::GetRectMasksForClip(mrt::RefTo(this), m_Clippers);
            m_ShouldRecalculateClipRects = false;
        }

        bool validRect = true;
        const Rect clipRect = Clipping::FindCullAndClipWorldRect(m_Clippers, validRect);

        // World-space canvases are never culled against the canvas rectangle.
        const RenderMode renderMode = m_Canvas->get_rootCanvas()->get_renderMode();
        // On a screen-space canvas the targets count as hidden when the shared rectangle no longer
        // meets this mask's own rectangle. Passing true lets Overlaps accept rectangles with
        // negative sizes.
        const bool maskIsCulled =
            (renderMode == RenderMode::ScreenSpaceCamera || renderMode == RenderMode::ScreenSpaceOverlay) && !clipRect.Overlaps(RootCanvasRect(), true);

        const bool clipRectChanged = clipRect != m_LastClipRectCanvasSpace;
        const bool forceClip = m_ForceClip;

        // By index: a target's handlers may add or remove targets meanwhile.
        for (size_t i = 0; i < m_ClipTargets.size(); ++i)
        {
            const mrt::Ref<IClippable> clipTarget = m_ClipTargets[i];
            if (clipRectChanged || forceClip)
                clipTarget->SetClipRect(clipRect, validRect);

            // A static graphic inside an unchanged rectangle keeps its culled state.
            MaskableGraphic* maskable = dynamic_cast<MaskableGraphic*>(clipTarget.Get());
            // Culling is skipped only for a live maskable graphic whose renderer has not moved
            // while the rectangle stayed the same. Other kinds of target are culled again on each
            // call.
            if (maskable != nullptr && Alive(mrt::RefTo<Object>(maskable)) && !clipRectChanged && !maskable->get_canvasRenderer()->get_hasMoved())
                continue;

            if (maskIsCulled)
                clipTarget->Cull(Rect::get_zero(), false);
            else
                clipTarget->Cull(clipRect, validRect);
        }

        m_LastClipRectCanvasSpace = clipRect;
        m_ForceClip = false;
    }

    void RectMask2D::AddClippable(const mrt::Ref<IClippable>& clippable)
    {
        if (!clippable)
            return;
        m_ShouldRecalculateClipRects = true;
        bool present = false;
        // A linear search keeps each target in the list at most once. Adding a known target still
        // sets both flags.
        for (const mrt::Ref<IClippable>& target : m_ClipTargets)
            present = present || target == clippable;
        if (!present)
            m_ClipTargets.push_back(clippable);
        // A new target has not received the rectangle yet, so it must be sent even if it equals
        // the one from the last pass.
        m_ForceClip = true;
    }

    void RectMask2D::RemoveClippable(const mrt::Ref<IClippable>& clippable)
    {
        if (!clippable)
            return;
        m_ShouldRecalculateClipRects = true;
        // Takes the rectangle back from the target, which would otherwise stay clipped by a mask
        // it no longer belongs to. This happens even if the target is not in the list.
        clippable->SetClipRect(Rect::get_zero(), false);
        for (size_t i = 0; i < m_ClipTargets.size(); ++i)
        {
            if (m_ClipTargets[i] == clippable)
            {
                m_ClipTargets.erase(m_ClipTargets.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        m_ForceClip = true;
    }

    void RectMask2D::OnEnable()
    {
        UIBehaviour::OnEnable();
        m_ShouldRecalculateClipRects = true;
        ClipperRegistry::Register(mrt::RefTo<IClipper>(this));
        MaskUtilities::Notify2DMaskStateChanged(mrt::RefTo<Component>(this));
    }

    void RectMask2D::OnDisable()
    {
        UIBehaviour::OnDisable();
        // Both lists are emptied and the mask leaves the registry before the change is announced,
        // so code run by the announcement finds a mask without targets.
        m_ClipTargets.clear();
        m_Clippers->Clear();
        ClipperRegistry::Unregister(mrt::RefTo<IClipper>(this));
        MaskUtilities::Notify2DMaskStateChanged(mrt::RefTo<Component>(this));
    }

    void RectMask2D::OnTransformParentChanged()
    {
        UIBehaviour::OnTransformParentChanged();
        m_ShouldRecalculateClipRects = true;
    }

    void RectMask2D::OnCanvasHierarchyChanged()
    {
        // Dropped before the base handler runs, so any call to Canvas_() from then on searches the
        // new hierarchy.
        m_Canvas = nullptr;
        UIBehaviour::OnCanvasHierarchyChanged();
        m_ShouldRecalculateClipRects = true;
    }

    void RectMask2D::Bind(mrt::ClassBuilder<RectMask2D>&) {}
}
