/*
 * Keeps one process-wide list of blocking rectangles and tests screen points against it. Blockers
 * add and remove their own rect as they are enabled and disabled, so the checker needs no link to
 * them. For each test it turns every active rect into a screen rectangle and stops at the first
 * that contains the point.
 */
#include "game/rules/DragBlockers.h"

#include <algorithm>

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"

namespace Game
{
    namespace VE = VezozEngine;

    const mrt::Ref<DragBlocker::RectList>& DragBlocker::ActiveBlockers()
    {
        // Created on the first call and shared from then on by the blockers and the checker.
        static const mrt::Ref<RectList> s_Blockers = mrt::New<RectList>();
        return s_Blockers;
    }

    void DragBlocker::Awake() { OwnRect = GetComponent<VE::RectTransform>(); }

    void DragBlocker::OnEnable()
    {
        // Looks the rect up again if Awake left none, so that the entry added here is the one
        // OnDisable later removes.
        if (VE::Object::op_Equality(OwnRect, nullptr))
            OwnRect = GetComponent<VE::RectTransform>();
        ActiveBlockers()->Add(OwnRect);
    }

    void DragBlocker::OnDisable() { ActiveBlockers()->Remove(OwnRect); }

    void DragBlocker::Bind(mrt::ClassBuilder<DragBlocker>& c)
    {
        c.Method("Awake", &DragBlocker::Awake);
        c.Method("OnEnable", &DragBlocker::OnEnable);
        c.Method("OnDisable", &DragBlocker::OnDisable);
    }

    // The four-corner buffer is allocated once and overwritten for each rect tested.
    DragBlockChecker::DragBlockChecker() : Corners(mrt::Array<VE::Vector3>::New(4)) {}

    bool DragBlockChecker::IsPointFree(const mrt::Ref<VE::Camera>& camera, float x, float y)
    {
        // With the check switched off every point counts as free and LastRect keeps its old value.
        if (!CheckEnabled)
            return true;
        const mrt::Ref<DragBlocker::RectList>& blockers = DragBlocker::ActiveBlockers();
        for (int32_t i = 0; i < blockers->Count(); ++i)
        {
            const mrt::Ref<VE::RectTransform>& rect = (*blockers)[i];
            if (VE::Object::op_Equality(rect, nullptr) || !rect->get_gameObject()->get_activeInHierarchy())
                continue;
            // After a false result LastRect is the rectangle that blocked the point; after a true
            // one it is the last active rect tested.
            LastRect = ScreenRect(camera, rect, Corners);
            if (LastRect.Contains(VE::Vector2(x, y)))
                return false;
        }
        return true;
    }

    VE::Rect DragBlockChecker::ScreenRect(const mrt::Ref<VE::Camera>& camera, const mrt::Ref<VE::RectTransform>& rect,
                                          const mrt::Ref<mrt::Array<VE::Vector3>>& corners)
    {
        rect->GetWorldCorners(corners);
        VE::Vector3 lo = (*corners)[0];
        VE::Vector3 hi = (*corners)[0];
        // Taking the extremes of all four corners gives an upright box even when the rect is
        // rotated.
        for (int32_t i = 1; i < 4; ++i)
        {
            const VE::Vector3 p = (*corners)[i];
            lo = VE::Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = VE::Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        MinCorner = lo;
        Size = hi - lo;
        const VE::Vector2 min = VE::RectTransformUtility::WorldToScreenPoint(camera, MinCorner);
        const VE::Vector2 size = VE::RectTransformUtility::WorldToScreenPoint(camera, Size);
        return VE::Rect(min.x, min.y, size.x, size.y);
    }

    void DragBlockChecker::Bind(mrt::ClassBuilder<DragBlockChecker>& c)
    {
        c.Field("CheckEnabled", &DragBlockChecker::CheckEnabled);
        c.Method("IsPointFree", &DragBlockChecker::IsPointFree);
    }

    void RegisterDragBlockerClasses(mrt::Assembly& a)
    {
        a.Register<DragBlocker>("Game", "DragBlocker");
        a.Register<DragBlockChecker>("Game", "DragBlockChecker");
    }
}
