#pragma once

// A stack of released components behind the list builders: Get hands out the
// most recently released one, else a new copy of the prefab made by the
// injection container; either way the item's Init prepares it. One pool
// serves one builder and so one item prefab: it keeps no per-prefab stacks.
//
// A list shown again releases its views and takes most of them straight
// back for the same parent. Hiding, detaching, re-parenting and showing each
// of those runs the engine's activation and layout passes twice for nothing,
// so the builder may park them: ReleaseParked stacks an item but leaves it
// shown where it is, and Settle hides and detaches every parked item that
// nobody took back. A parked item taken back comes out of Get still shown
// under its old parent.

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
                item = std::move(released.back().item);
                if (released.back().parked)
                    --parkedCount;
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
            if (!CanStack(item))
                return;
            item->Show(false);
            item->get_transform()->SetParent(nullptr);
            Push(item, false);
        }

        // Stacks the item with its hiding and detaching left to Settle.
        void ReleaseParked(const mrt::Ref<T>& item)
        {
            if (!CanStack(item))
                return;
            Push(item, true);
            ++parkedCount;
        }

        // Hides and detaches the parked items still stacked, as Release
        // would have done.
        void Settle()
        {
            if (parkedCount == 0)
                return;
            parkedCount = 0;
            // A hidden item's hook may release or take items: settle a copy.
            std::vector<mrt::Ref<T>> pending;
            for (Entry& entry : released)
            {
                if (entry.parked)
                {
                    entry.parked = false;
                    pending.push_back(entry.item);
                }
            }
            for (const mrt::Ref<T>& item : pending)
            {
                if (!VezozEngine::Object::op_Implicit(item))
                    continue;
                item->Show(false);
                item->get_transform()->SetParent(nullptr);
            }
        }

        void Clear()
        {
            Settle();
            while (!released.empty())
            {
                mrt::Ref<T> item = std::move(released.back().item);
                released.pop_back();
                if (VezozEngine::Object::op_Implicit(item))
                    VezozEngine::Object::Destroy(item->get_gameObject());
            }
            stacked.clear();
        }

        int32_t get_Count() const { return static_cast<int32_t>(released.size()); }

    private:
        struct Entry
        {
            mrt::Ref<T> item;
            bool parked = false;
        };

        bool CanStack(const mrt::Ref<T>& item) const
        {
            if (!item)
                return false;
            if (stacked.count(item.Get()) != 0)
            {
                ReportDoubleRelease(item);
                return false;
            }
            return true;
        }
        void Push(const mrt::Ref<T>& item, bool parked)
        {
            released.push_back(Entry{item, parked});
            stacked.insert(item.Get());
        }

        std::vector<Entry> released;
        int32_t parkedCount = 0;
        std::unordered_set<const T*> stacked;
        mrt::Ref<injection::Container> container;
    };
}
