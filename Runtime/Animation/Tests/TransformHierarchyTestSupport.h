#pragma once

// A hierarchy of named transforms built in a test, destroyed with its root.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace transform_hierarchy_test_support
{
struct Hierarchy
{
    std::vector<GameObject*> objects;
    Transform* Add(const char* name, Transform* parent)
    {
        GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
        objects.push_back(go);
        Transform* t = go->QueryComponent<Transform>();
        if (parent != nullptr)
            t->SetParent(parent);
        return t;
    }
    ~Hierarchy()
    {
        // The root takes its children with it.
        if (!objects.empty())
            DestroyObjectHighLevel(objects[0], true);
    }
};
} // namespace transform_hierarchy_test_support
