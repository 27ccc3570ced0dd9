/*
 * Answers the hierarchy questions behind masking by walking up the transforms, and passes mask
 * changes down to the elements below. Stencil depth and rect mask lookups both stop at canvases
 * that override sorting, since such a canvas starts its own masking scope. Component searches use
 * lists rented from ListPool, which every path must release before it returns; results are copied
 * into their own references first. The notifications call RecalculateMasking or
 * RecalculateClipping, and those elements then come back here for their depth or parent mask.
 */
#include "managed/ui/Core/Masking/MaskUtilities.h"

#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Culling/IClippable.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Masking/IMaskable.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using ComponentList = mrt::List<mrt::Ref<Component>>;
        using CanvasList = mrt::List<mrt::Ref<Canvas>>;
        using RectMaskList = mrt::List<mrt::Ref<RectMask2D>>;

        // Every component on the mask's object and below it (inactive objects
        // excluded), except the mask object's own, told through the call.
        template <class Call> void NotifyBelow(const mrt::Ref<Component>& mask, Call call)
        {
            // Each call rents its own list, so a callback that triggers another notification does
            // not disturb this loop.
            const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
            mask->GetComponentsInChildren<Component>(false, components);
            const mrt::Ref<GameObject> maskObject = mask->get_gameObject();
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                // A reference of its own, which keeps the component alive while the callback runs.
                const mrt::Ref<Component> component = (*components)[i];
                // The mask's own object is left out because a mask does not act on itself: its own
                // graphic is refreshed by the mask's enable and disable code.
                if (!component || component->get_gameObject() == maskObject)
                    continue;
                call(component.Get());
            }
            ListPool<mrt::Ref<Component>>::Release(components);
        }

        // Some canvas of the list that is not an ancestor-or-self of the
        // transform sorts on its own: it lies between the two.
        bool OverrideSortingCanvasBetween(const mrt::Ref<CanvasList>& canvases, const mrt::Ref<Transform>& target)
        {
            for (int32_t i = 0; i < canvases->Count(); ++i)
            {
                const mrt::Ref<Canvas>& canvas = (*canvases)[i];
                // A canvas on the target's own object counts as an ancestor-or-self, so it does
                // not separate the target from what lies below it.
                if (!MaskUtilities::IsDescendantOrSelf(canvas->get_transform(), target) && canvas->get_overrideSorting())
                    return true;
            }
            return false;
        }
    }

    void MaskUtilities::NotifyStencilStateChanged(const mrt::Ref<Component>& mask)
    {
        NotifyBelow(mask, [](Component* component) {
            // Any component type may implement the interface, so each one is tested by cast and
            // the others are passed over.
            if (IMaskable* maskable = dynamic_cast<IMaskable*>(component))
                maskable->RecalculateMasking();
        });
    }

    void MaskUtilities::Notify2DMaskStateChanged(const mrt::Ref<Component>& mask)
    {
        NotifyBelow(mask, [](Component* component) {
            if (IClippable* clippable = dynamic_cast<IClippable*>(component))
                clippable->RecalculateClipping();
        });
    }

    mrt::Ref<Transform> MaskUtilities::FindRootSortOverrideCanvas(const mrt::Ref<Transform>& start)
    {
        const mrt::Ref<CanvasList> canvases = ListPool<mrt::Ref<Canvas>>::Get();
        start->GetComponentsInParent<Canvas>(false, canvases);
        mrt::Ref<Canvas> canvas;
        for (int32_t i = 0; i < canvases->Count(); ++i)
        {
            canvas = (*canvases)[i];
            // The search ends at the first overriding canvas. If there is none, the variable still
            // holds the last canvas visited, the outermost one; with no canvas at all the result
            // is null.
            if (canvas->get_overrideSorting())
                break;
        }
        ListPool<mrt::Ref<Canvas>>::Release(canvases);
        return canvas ? canvas->get_transform() : nullptr;
    }

    int32_t MaskUtilities::GetStencilDepth(const mrt::Ref<Transform>& transform, const mrt::Ref<Transform>& stopAfter)
    {
        int32_t depth = 0;
        // An element that is itself the boundary has nothing above it that counts. Without this
        // check the walk would start at its parent, pass the boundary and go on to the root.
        if (transform == stopAfter)
            return depth;
        // Starts at the parent, so a mask on the element itself is never part of its own depth.
        // With enabled masks on the parent and grandparent, the result is 2.
        mrt::Ref<Transform> t = transform->get_parent();
        const mrt::Ref<mrt::List<mrt::Ref<Mask>>> masks = ListPool<mrt::Ref<Mask>>::Get();
        // With a null boundary, or one that is not an ancestor, the walk goes on to the top of the
        // hierarchy.
        while (t)
        {
            t->GetComponents<Mask>(masks);
            for (int32_t i = 0; i < masks->Count(); ++i)
            {
                const mrt::Ref<Mask>& mask = (*masks)[i];
                // MaskEnabled is asked first because it also guarantees that get_graphic is not
                // null in the last test.
                if (mask && mask->MaskEnabled() && mask->get_graphic()->IsActive())
                {
                    ++depth;
                    // One object adds at most one level, however many masks it carries.
                    break;
                }
            }
            // Tested after counting, so masks on the boundary object itself are included.
            if (t == stopAfter)
                break;
            t = t->get_parent();
        }
        ListPool<mrt::Ref<Mask>>::Release(masks);
        return depth;
    }

    bool MaskUtilities::IsDescendantOrSelf(const mrt::Ref<Transform>& father, const mrt::Ref<Transform>& child)
    {
        // A null on either side gives false, even when both are null.
        if (!father || !child)
            return false;
        if (father == child)
            return true;
        mrt::Ref<Transform> t = child->get_parent();
        while (t)
        {
            if (t == father)
                return true;
            t = t->get_parent();
        }
        return false;
    }

    mrt::Ref<RectMask2D> MaskUtilities::GetRectMaskForClippable(const mrt::Ref<IClippable>& clippable)
    {
        const mrt::Ref<RectMaskList> rectMasks = ListPool<mrt::Ref<RectMask2D>>::Get();
        const mrt::Ref<CanvasList> canvases = ListPool<mrt::Ref<Canvas>>::Get();
        mrt::Ref<RectMask2D> result;
        const mrt::Ref<RectTransform> rectTransform = clippable->get_rectTransform();
        rectTransform->GetComponentsInParent<RectMask2D>(false, rectMasks);
        const mrt::Ref<GameObject> own = clippable->get_gameObject();
        for (int32_t i = 0; i < rectMasks->Count(); ++i)
        {
            const mrt::Ref<RectMask2D>& candidate = (*rectMasks)[i];
            // A rect mask does not clip the graphic on its own object, and a disabled one is
            // passed over in favour of the next one up.
            if (candidate->get_gameObject() == own || !candidate->get_isActiveAndEnabled())
                continue;
            rectTransform->GetComponentsInParent<Canvas>(false, canvases);
            // The first usable mask settles the answer. If an overriding canvas separates it from
            // the element, the result stays null: the same canvas would also separate every mask
            // further up, so none of them is tried.
            if (!OverrideSortingCanvasBetween(canvases, candidate->get_transform()))
                result = candidate;
            break;
        }
        ListPool<mrt::Ref<RectMask2D>>::Release(rectMasks);
        ListPool<mrt::Ref<Canvas>>::Release(canvases);
        return result;
    }

    // Fills the caller's list, replacing what it held. The search starts at the clipper's own
    // object, so an active clipper is part of its own result.
    void MaskUtilities::GetRectMasksForClip(const mrt::Ref<RectMask2D>& clipper, const mrt::Ref<mrt::List<mrt::Ref<RectMask2D>>>& masks)
    {
        masks->Clear();
        const mrt::Ref<RectMaskList> rectMasks = ListPool<mrt::Ref<RectMask2D>>::Get();
        const mrt::Ref<CanvasList> canvases = ListPool<mrt::Ref<Canvas>>::Get();
        const mrt::Ref<Transform> clipperTransform = clipper->get_transform();
        clipperTransform->GetComponentsInParent<RectMask2D>(false, rectMasks);
        if (rectMasks->Count() > 0)
        {
            clipperTransform->GetComponentsInParent<Canvas>(false, canvases);
            // The search lists the nearest mask first; going backwards puts the outermost first in
            // the result.
            for (int32_t i = rectMasks->Count() - 1; i >= 0; --i)
            {
                const mrt::Ref<RectMask2D>& rectMask = (*rectMasks)[i];
                if (!rectMask->IsActive())
                    continue;
                // Skips this mask but goes on, because the loop moves inwards and a nearer mask
                // may lie on the clipper's side of the canvas.
                if (OverrideSortingCanvasBetween(canvases, rectMask->get_transform()))
                    continue;
                masks->Add(rectMask);
            }
        }
        ListPool<mrt::Ref<RectMask2D>>::Release(rectMasks);
        ListPool<mrt::Ref<Canvas>>::Release(canvases);
    }
}
