#pragma once

// What a test reads of the objects the player loaded: a game object by
// name, and the managed instance of a script component on one.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace PlayerDataTest
{
    // The player started on the build's data with its first scene loaded.
    class FirstSceneTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));
            PlayerLoadFirstSceneIfAllowed(false);
            ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr);
        }
        void TearDown() override { StopPlayer(); }
    };

    // Every reference field the class itself declares holds a value, but
    // those the running game fills.
    inline void ExpectReferencesSet(mrt::Object& instance, mrt::ClassInfo* klass, const std::set<std::string>& filledAtRunTime)
    {
        for (mrt::FieldInfo* field : klass->Fields())
        {
            if (field->IsStatic() || field->GetType() == nullptr || field->GetType()->IsValueType() || filledAtRunTime.count(field->Name()))
                continue;
            const auto& value = *static_cast<mrt::Ref<mrt::Object>*>(field->AddressIn(&instance));
            EXPECT_TRUE(value) << klass->Name() << "." << field->Name();
        }
    }

    inline GameObject* FindLoaded(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // A prefab of the loaded data by its resource path (paths are kept in
    // lower case).
    inline GameObject* LoadPrefab(const char* path)
    {
        std::string lower(path);
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
        ResourceManager::Range range = GetResourceManager()->GetContainerRange(lower.c_str());
        if (range.first == range.second)
            return nullptr;
        return static_cast<GameObject*>(PPtrResolveChecked(range.first->second.GetInstanceID(), GameObject::GetTypeStatic()));
    }

    // The direct child of that name, or null.
    inline GameObject* Child(GameObject* parent, const char* name)
    {
        if (parent == nullptr)
            return nullptr;
        Transform* transform = parent->QueryTransform();
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (std::string(transform->GetChild(i)->GetGameObjectPtr()->GetName()) == name)
                return transform->GetChild(i)->GetGameObjectPtr();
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

    // The script of class T on the root of the prefab at the path (a failure
    // when the prefab is missing).
    template <class T> mrt::Ref<T> LoadedPrefabScript(const char* path)
    {
        GameObject* root = LoadPrefab(path);
        EXPECT_NE(root, nullptr) << path;
        return root ? ScriptOn<T>(root) : nullptr;
    }
}
