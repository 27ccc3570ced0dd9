/*
 * Publishes the overridable messages of UI components to the managed runtime and answers whether a
 * component has been destroyed.
 */
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    // Alive asks the engine's own conversion to bool, which is false for a destroyed object even
    // though the reference is not null. The managed object must still exist for this call to be
    // made.
    bool UIBehaviour::IsDestroyed() { return !Alive(mrt::RefTo(this)); }

    void UIBehaviour::Bind(mrt::ClassBuilder<UIBehaviour>& c)
    {
        // Bound by name so that the engine finds the messages on every
        // subclass; the calls dispatch to the overrides.
        c.Method("Awake", &UIBehaviour::Awake);
        c.Method("OnEnable", &UIBehaviour::OnEnable);
        c.Method("Start", &UIBehaviour::Start);
        c.Method("OnDisable", &UIBehaviour::OnDisable);
        c.Method("OnDestroy", &UIBehaviour::OnDestroy);
        // A query rather than a message, like IsDestroyed below; it is bound so that it too can be
        // found by name.
        c.Method("IsActive", &UIBehaviour::IsActive);
        c.Method("OnRectTransformDimensionsChange", &UIBehaviour::OnRectTransformDimensionsChange);
        c.Method("OnBeforeTransformParentChanged", &UIBehaviour::OnBeforeTransformParentChanged);
        c.Method("OnTransformParentChanged", &UIBehaviour::OnTransformParentChanged);
        c.Method("OnDidApplyAnimationProperties", &UIBehaviour::OnDidApplyAnimationProperties);
        c.Method("OnCanvasGroupChanged", &UIBehaviour::OnCanvasGroupChanged);
        c.Method("OnCanvasHierarchyChanged", &UIBehaviour::OnCanvasHierarchyChanged);
        c.Method("IsDestroyed", &UIBehaviour::IsDestroyed);
    }
}
