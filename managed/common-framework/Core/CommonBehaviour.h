#pragma once

// The framework's base of scripted components: lazily cached references to
// the component's own transform, game object and a few sibling components,
// short-hands for the transform's position and directions, and a null-safe
// activation switch. A cache whose object was destroyed counts as empty
// (the engine's null test) and is filled again on the next access; a missing
// component is looked up again on every access.

#include "managed/engine/Audio/AudioModule.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace TallowinCommonCore
{
    class CommonBehaviour : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CommonBehaviour, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::Transform> get_CachedTransform();
        mrt::Ref<VezozEngine::RectTransform> get_CachedRectTransform();
        // Null once this component is destroyed.
        mrt::Ref<VezozEngine::GameObject> get_CachedGameObject();
        mrt::Ref<VezozEngine::Renderer> get_CachedRenderer();
        mrt::Ref<VezozEngine::AudioSource> get_CachedAudioSource();
        mrt::Ref<VezozEngine::Rigidbody> get_CachedRigidbody();
        // The camera on the same object.
        mrt::Ref<VezozEngine::Camera> get_CachedExtraComponent();

        VezozEngine::Vector3 get_Position();
        void set_Position(VezozEngine::Vector3 value);
        VezozEngine::Vector2 get_Position2D();
        // Keeps the current world z.
        void set_Position2D(VezozEngine::Vector2 value);
        VezozEngine::Vector2 get_PositionXZ();
        VezozEngine::Quaternion get_Rotation();
        void set_Rotation(VezozEngine::Quaternion value);
        VezozEngine::Vector3 get_Forward();
        void set_Forward(VezozEngine::Vector3 value);
        VezozEngine::Vector3 get_Right();
        void set_Right(VezozEngine::Vector3 value);
        VezozEngine::Vector3 get_Left();
        void set_Left(VezozEngine::Vector3 value);
        VezozEngine::Vector3 get_Up();
        void set_Up(VezozEngine::Vector3 value);

        // Local position zero, rotation identity, scale one, in this order.
        void ResetLocalTransform();
        bool get_IsActiveInHierarchy();
        // Sets the state even when it already holds; nothing once the object is gone.
        void SetActiveIfPresent(bool active);
        // Switches the component's game object only when its own state differs; a missing component is left alone.
        static void SetActiveIfChanged(const mrt::Ref<VezozEngine::Component>& component, bool active);

        static void Bind(mrt::ClassBuilder<CommonBehaviour>& c);

    protected:
        mrt::Ref<VezozEngine::Transform> transformCache;
        mrt::Ref<VezozEngine::RectTransform> rectTransformCache;
        mrt::Ref<VezozEngine::GameObject> gameObjectCache;
        mrt::Ref<VezozEngine::Renderer> rendererCache;
        mrt::Ref<VezozEngine::AudioSource> audioSourceCache;
        mrt::Ref<VezozEngine::Rigidbody> rigidbodyCache;
        mrt::Ref<VezozEngine::Camera> extraComponentCache;
    };

    // The engine's null test: null, or an engine object whose native side is gone.
    inline bool IsNull(const mrt::Ref<VezozEngine::Object>& object) { return !VezozEngine::Object::op_Implicit(object); }

    void RegisterCommonBehaviourClasses(mrt::Assembly& assembly);
}
