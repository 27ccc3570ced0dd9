/*
 * Builds small transform hierarchies with constraints for tests and evaluates single constraint
 * records directly. ConstraintScene lists every game object that Add creates, and both Destroy and
 * the destructor use that list, so objects added through it should also be removed through it.
 */
#pragma once

// Game objects with transforms and constraints built in a test, destroyed
// with the scene; the running engine's constraint manager.

#include <vector>

#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Animation/constraints/ConstraintEvaluation.h"
#include "Runtime/Animation/constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace constraint_test_support
{
struct ConstraintScene
{
    std::vector<GameObject*> objects;

    Transform* Add(const char* name, Transform* parent = nullptr, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
        objects.push_back(go);
        Transform* t = go->QueryComponent<Transform>();
        if (parent != nullptr)
            t->SetParent(parent, Transform::kLocalPositionStays);
        // Set after parenting, so position is local to the parent.
        t->SetLocalPositionNotify(position);
        return t;
    }

    template<class T>
    T* AddConstraint(Transform* on)
    {
        return static_cast<T*>(CreateAndAttachComponent(*on->GetGameObjectPtr(), T::GetTypeStatic()));
    }

    // Destroys the game object of t (and everything below it) now.
    void Destroy(Transform* t)
    {
        GameObject* go = t->GetGameObjectPtr();
        std::vector<GameObject*> kept;
        // Entries below t must leave the list before the destroy call, because the destructor
        // queries the Transform of everything still listed.
        for (GameObject* o : objects)
            if (!o->QueryComponent<Transform>()->IsChildOrSameTransform(t))
                kept.push_back(o);
        objects = kept;
        DestroyObjectHighLevel(go, true);
    }

    ~ConstraintScene()
    {
        std::vector<GameObject*> roots;
        // Roots are collected before any is destroyed: children go with their parent, and a
        // destroyed object could no longer be queried.
        for (GameObject* o : objects)
            if (o->QueryComponent<Transform>()->GetParent() == nullptr)
                roots.push_back(o);
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root, true);
    }
};

inline ConstraintManager& Manager() { return *GetConstraintManagerPtr(); }

inline ConstraintOutput EvaluateRecord(const ConstraintEvaluationRecord& record, int32_t& mask)
{
    ConstraintOutput out{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)};
    // Bits from an earlier call are cleared, so the mask describes this record alone.
    mask = 0;
    EvaluateConstraintRecord(record, out, mask);
    return out;
}

// q and -q are one rotation.
inline float RotationDistance(const Quaternionf& a, const Quaternionf& b)
{
    // Equal rotations give 0, a quarter turn apart 0.293, a half turn 1; the cap stops rounding
    // from making the distance negative.
    const float d = std::fabs(Dot(a, b));
    return 1.0f - (d > 1.0f ? 1.0f : d);
}
} // namespace constraint_test_support
