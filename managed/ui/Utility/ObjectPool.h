#pragma once

// Pools that keep allocation off the per-frame paths: `ObjectPool<T>` hands
// out idle objects and makes new ones only when it has none; `ListPool<T>`
// is one shared pool of empty lists per element type. Main thread only.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "managed/engine/Events/VezozEvent.h"

namespace VezozEngine::UI
{
    namespace detail
    {
        void LogReleasedTwice();
    }

    // T is a managed class made without arguments.
    template <class T> class ObjectPool
    {
    public:
        using Action = Events::EventCallback<mrt::Ref<T>>;

        ObjectPool(mrt::Ref<Action> actionOnGet, mrt::Ref<Action> actionOnRelease)
            : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease))
        {
        }

        int32_t countAll() const { return m_CountAll; }
        int32_t countActive() const { return countAll() - countInactive(); }
        int32_t countInactive() const { return static_cast<int32_t>(m_Stack.size()); }

        // A get action's exception reaches the caller; the object is then
        // neither returned nor kept.
        mrt::Ref<T> Get()
        {
            mrt::Ref<T> element;
            if (m_Stack.empty())
            {
                element = mrt::New<T>();
                ++m_CountAll;
            }
            else
            {
                element = std::move(m_Stack.back());
                m_Stack.pop_back();
            }
            if (m_ActionOnGet)
                m_ActionOnGet->Invoke(element);
            return element;
        }
        // Only the top of the stack is checked for a second release; one that
        // is caught is logged and not pushed again, so the object is never
        // handed out twice.
        void Release(const mrt::Ref<T>& element)
        {
            if (!m_Stack.empty() && m_Stack.back() == element)
            {
                detail::LogReleasedTwice();
                return;
            }
            if (m_ActionOnRelease)
                m_ActionOnRelease->Invoke(element);
            m_Stack.push_back(element);
        }

        // Tests only: as new.
        void ResetForTests()
        {
            m_Stack.clear();
            m_CountAll = 0;
        }

    private:
        std::vector<mrt::Ref<T>> m_Stack;
        mrt::Ref<Action> m_ActionOnGet;
        mrt::Ref<Action> m_ActionOnRelease;
        int32_t m_CountAll = 0;
    };

    // Take a list at the start of an operation and give it back before
    // returning, on every path; a list given back is cleared and keeps its
    // capacity.
    template <class T> class ListPool
    {
    public:
        static mrt::Ref<mrt::List<T>> Get() { return Pool().Get(); }
        static void Release(const mrt::Ref<mrt::List<T>>& toRelease) { Pool().Release(toRelease); }
        static void Clear(mrt::Ref<mrt::List<T>> list) { list->Clear(); }
        // Tests only: the shared pool as at process start.
        static void ResetForTests() { Pool().ResetForTests(); }

    private:
        // Never destroyed: lists may be given back until the process ends.
        static ObjectPool<mrt::List<T>>& Pool()
        {
            static ObjectPool<mrt::List<T>>* s_ListPool =
                new ObjectPool<mrt::List<T>>(nullptr, Events::EventCallback<mrt::Ref<mrt::List<T>>>::Create(&ListPool::Clear));
            return *s_ListPool;
        }
    };
}
