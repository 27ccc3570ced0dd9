/*
 * Gives behaviours quick access to the parts of their own object by looking each one up on first
 * use and keeping it. The position, rotation and direction properties all go through the cached
 * transform, and the activity helpers for this object go through the cached game object. The
 * caches fill on demand, so no set-up call has to come first.
 */
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    using VezozEngine::Quaternion;
    using VezozEngine::Vector2;
    using VezozEngine::Vector3;

    namespace
    {
        // The type of the cache field decides which component is looked up. The cache is passed by
        // reference, so the result is stored in the behaviour itself. A failed lookup is not
        // remembered: while the component is absent, each call searches again and returns null.
        template<class T>
        mrt::Ref<T> Cached(CommonBehaviour& self, mrt::Ref<T>& cache)
        {
            if (IsNull(cache))
                cache = self.GetComponent<T>();
            return cache;
        }
    }

    mrt::Ref<VezozEngine::Transform> CommonBehaviour::get_CachedTransform()
    {
        if (IsNull(transformCache))
            transformCache = get_transform();
        return transformCache;
    }

    mrt::Ref<VezozEngine::RectTransform> CommonBehaviour::get_CachedRectTransform() { return Cached(*this, rectTransformCache); }

    mrt::Ref<VezozEngine::GameObject> CommonBehaviour::get_CachedGameObject()
    {
        // The game object is asked for only while this behaviour itself does not count as null.
        // Otherwise the empty cache is returned, and the activity helpers below rely on being able
        // to test for that.
        if (IsNull(gameObjectCache) && !IsNull(mrt::RefTo(this)))
            gameObjectCache = get_gameObject();
        return gameObjectCache;
    }

    mrt::Ref<VezozEngine::Renderer> CommonBehaviour::get_CachedRenderer() { return Cached(*this, rendererCache); }
    mrt::Ref<VezozEngine::AudioSource> CommonBehaviour::get_CachedAudioSource() { return Cached(*this, audioSourceCache); }
    mrt::Ref<VezozEngine::Rigidbody> CommonBehaviour::get_CachedRigidbody() { return Cached(*this, rigidbodyCache); }
    mrt::Ref<VezozEngine::Camera> CommonBehaviour::get_CachedExtraComponent() { return Cached(*this, extraComponentCache); }

    Vector3 CommonBehaviour::get_Position() { return get_CachedTransform()->get_position(); }
    void CommonBehaviour::set_Position(Vector3 value) { get_CachedTransform()->set_position(value); }
    Vector2 CommonBehaviour::get_Position2D() { return Vector2(get_Position()); }
    // Keeps the depth: at (1, 2, 3), setting (5, 6) moves the object to (5, 6, 3).
    void CommonBehaviour::set_Position2D(Vector2 value) { set_Position(Vector3(value.x, value.y, get_Position().z)); }
    Vector2 CommonBehaviour::get_PositionXZ()
    {
        Vector3 p = get_Position();
        // The second component carries z, not y: a position of (1, 2, 3) gives (1, 3).
        return Vector2(p.x, p.z);
    }
    Quaternion CommonBehaviour::get_Rotation() { return get_CachedTransform()->get_rotation(); }
    void CommonBehaviour::set_Rotation(Quaternion value) { get_CachedTransform()->set_rotation(value); }
    Vector3 CommonBehaviour::get_Forward() { return get_CachedTransform()->get_forward(); }
    void CommonBehaviour::set_Forward(Vector3 value) { get_CachedTransform()->set_forward(value); }
    Vector3 CommonBehaviour::get_Right() { return get_CachedTransform()->get_right(); }
    void CommonBehaviour::set_Right(Vector3 value) { get_CachedTransform()->set_right(value); }
    Vector3 CommonBehaviour::get_Left() { return -get_CachedTransform()->get_right(); }
    // Left is stored as the opposite of right, so both accessors negate: setting left to (-1, 0,
    // 0) sets right to (1, 0, 0).
    void CommonBehaviour::set_Left(Vector3 value) { get_CachedTransform()->set_right(-value); }
    Vector3 CommonBehaviour::get_Up() { return get_CachedTransform()->get_up(); }
    void CommonBehaviour::set_Up(Vector3 value) { get_CachedTransform()->set_up(value); }

    void CommonBehaviour::ResetLocalTransform()
    {
        // All three values are relative to the parent, so the object lands on its parent's origin
        // and takes on its rotation and scale.
        get_CachedTransform()->set_localPosition(Vector3::get_zero());
        get_CachedTransform()->set_localRotation(Quaternion::get_identity());
        get_CachedTransform()->set_localScale(Vector3::get_one());
    }

    bool CommonBehaviour::get_IsActiveInHierarchy()
    {
        mrt::Ref<VezozEngine::GameObject> gameObject = get_CachedGameObject();
        // A behaviour without a game object counts as inactive instead of failing.
        return !IsNull(gameObject) && gameObject->get_activeInHierarchy();
    }

    void CommonBehaviour::SetActiveIfPresent(bool active)
    {
        mrt::Ref<VezozEngine::GameObject> gameObject = get_CachedGameObject();
        // Passes the value on even when it is already set, unlike SetActiveIfChanged.
        if (!IsNull(gameObject))
            gameObject->SetActive(active);
    }

    void CommonBehaviour::SetActiveIfChanged(const mrt::Ref<VezozEngine::Component>& component, bool active)
    {
        if (IsNull(component))
            return;
        mrt::Ref<VezozEngine::GameObject> gameObject = component->get_gameObject();
        // Compares the object's own flag, not its state in the hierarchy: an object that is on
        // under a hidden parent already counts as active, so asking for true does nothing.
        if (gameObject->get_activeSelf() != active)
            gameObject->SetActive(active);
    }

    void CommonBehaviour::Bind(mrt::ClassBuilder<CommonBehaviour>& c)
    {
        // The seven caches are bound as private fields. Of the methods, only the two listed below
        // them are bound by name here, not the property accessors.
        c.Field("transformCache", &CommonBehaviour::transformCache).Private();
        c.Field("rectTransformCache", &CommonBehaviour::rectTransformCache).Private();
        c.Field("gameObjectCache", &CommonBehaviour::gameObjectCache).Private();
        c.Field("rendererCache", &CommonBehaviour::rendererCache).Private();
        c.Field("audioSourceCache", &CommonBehaviour::audioSourceCache).Private();
        c.Field("rigidbodyCache", &CommonBehaviour::rigidbodyCache).Private();
        c.Field("extraComponentCache", &CommonBehaviour::extraComponentCache).Private();
        c.Method("SetActiveIfPresent", &CommonBehaviour::SetActiveIfPresent, {"active"});
        c.Method("ResetLocalTransform", &CommonBehaviour::ResetLocalTransform);
    }

    void RegisterCommonBehaviourClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CommonBehaviour>("TallowinCommonCore", "CommonBehaviour");
    }
}
