#pragma once

// The base component of the UI: the engine's behaviour messages and the UI
// notifications of transforms, canvases and animation become overridable
// operations, and every UI component shares one activity test.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::UI
{
    class UIBehaviour : public MonoBehaviour
    {
        MRT_CLASS(UIBehaviour, MonoBehaviour)
    public:
        virtual void Awake() {}
        virtual void OnEnable() {}
        virtual void Start() {}
        virtual void OnDisable() {}
        virtual void OnDestroy() {}
        // Enabled and on an object active in the hierarchy.
        virtual bool IsActive() { return get_isActiveAndEnabled(); }
        virtual void OnRectTransformDimensionsChange() {}
        virtual void OnBeforeTransformParentChanged() {}
        virtual void OnTransformParentChanged() {}
        virtual void OnDidApplyAnimationProperties() {}
        virtual void OnCanvasGroupChanged() {}
        virtual void OnCanvasHierarchyChanged() {}
        // The native component is gone though this object lives on.
        virtual bool IsDestroyed();

        static void Bind(mrt::ClassBuilder<UIBehaviour>& c);
    };

    // A live engine object: not null and its native object not destroyed.
    inline bool Alive(const mrt::Ref<Object>& object) { return Object::op_Implicit(object); }
    // Engine object equality: destroyed objects equal null.
    inline bool SameObject(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b) { return Object::op_Equality(a, b); }
}
