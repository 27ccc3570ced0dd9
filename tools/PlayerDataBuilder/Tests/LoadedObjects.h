#pragma once

// What a test reads of the objects the player loaded: a game object by
// name, and the managed instance of a script component on one.

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace PlayerDataTest
{
    inline GameObject* FindLoaded(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // The managed instance of the script component of that class on the object.
    template <class T> mrt::Ref<T> ScriptOn(GameObject* object)
    {
        if (object == nullptr)
            return nullptr;
        for (size_t i = 0; i < object->GetComponentCount(); ++i)
        {
            Vezoz::Component* component = object->GetComponentAtIndex(i);
            if (component != nullptr && component->Is<MonoBehaviour>())
                if (mrt::Ref<T> instance = mrt::As<T>(static_cast<MonoBehaviour*>(component)->GetInstance()))
                    return instance;
        }
        return nullptr;
    }
}
