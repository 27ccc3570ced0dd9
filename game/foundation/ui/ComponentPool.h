#pragma once

// A stack of released components behind the list builders: Get hands out the
// most recently released one, else a new copy of the prefab made by the
// injection container; either way the item's Init prepares it. One pool
// serves one builder and so one item prefab: it keeps no per-prefab stacks.

#include <unordered_set>
#include <vector>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    // Releases an item twice: logged once, nothing else happens (a second
    // push would hand one item out twice).
    void ReportDoubleRelease(const mrt::Ref<VezozEngine::Object>& item);
    // The engine's side of prefabs for the injection container: copies with
    // the engine's instantiate and injects every behaviour of the copy.
    // Installed with the foundation's UI classes.
    void InstallEnginePrefabHost();

    template <class T> class ComponentPool final
    {
    public:
        explicit ComponentPool(mrt::Ref<injection::Container> container) : container(std::move(container)) {}

        mrt::Ref<T> Get(const mrt::Ref<VezozEngine::GameObject>& prefab)
        {
            mrt::Ref<T> item;
            // A scene change destroys the detached views it holds; those are
            // passed over.
            while (!item && !released.empty())
            {
                item = std::move(released.back());
                released.pop_back();
                stacked.erase(item.Get());
                if (!VezozEngine::Object::op_Implicit(item))
                    item = nullptr;
            }
            if (!item)
            {
                if (!container)
                    mrt::ThrowNullReference();
                mrt::Ref<VezozEngine::GameObject> copy = mrt::Cast<VezozEngine::GameObject>(container->InstantiatePrefab(prefab));
                item = copy->GetComponent<T>();
                if (!item)
                    mrt::ThrowNullReference();
            }
            item->Init();
            return item;
        }

        void Release(const mrt::Ref<T>& item)
        {
            if (!item)
                return;
            if (stacked.count(item.Get()) != 0)
            {
                ReportDoubleRelease(item);
                return;
            }
            item->Show(false);
            item->get_transform()->SetParent(nullptr);
            released.push_back(item);
            stacked.insert(item.Get());
        }

        void Clear()
        {
            while (!released.empty())
            {
                mrt::Ref<T> item = std::move(released.back());
                released.pop_back();
                if (VezozEngine::Object::op_Implicit(item))
                    VezozEngine::Object::Destroy(item->get_gameObject());
            }
            stacked.clear();
        }

        int32_t get_Count() const { return static_cast<int32_t>(released.size()); }

    private:
        std::vector<mrt::Ref<T>> released;
        std::unordered_set<const T*> stacked;
        mrt::Ref<injection::Container> container;
    };
}
