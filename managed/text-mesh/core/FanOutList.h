#pragma once

// Ordered callback lists of the text package's notifications. A callback is
// a delegate (equal by target and method) and is held once; `Invoke` calls
// them in the order they were added, reading the next one only after a call
// returns: a callback that removes itself ends that walk, one added during a
// walk is reached in it.

#include <cstdint>
#include <unordered_map>

#include "Platform/ManagedRuntime/Delegate.h"

namespace VezozEngine::TextMesh
{
    template <class... A> class MTX_FanOutList
    {
    public:
        using Callback = mrt::Action<A...>;

        MTX_FanOutList() = default;
        MTX_FanOutList(const MTX_FanOutList&) = delete;
        MTX_FanOutList& operator=(const MTX_FanOutList&) = delete;
        ~MTX_FanOutList()
        {
            for (Node* node = m_First; node != nullptr;)
            {
                Node* next = node->next;
                delete node;
                node = next;
            }
        }

        // A null callback is refused as a key is.
        void Add(const mrt::Ref<Callback>& callback)
        {
            const Key key = KeyOf(callback);
            if (m_Nodes.find(key) != m_Nodes.end())
                return;
            Node* node = new Node{callback, m_Last, nullptr, 0, true};
            if (m_Last != nullptr)
                m_Last->next = node;
            else
                m_First = node;
            m_Last = node;
            m_Nodes.emplace(key, node);
        }
        void Remove(const mrt::Ref<Callback>& callback)
        {
            auto found = m_Nodes.find(KeyOf(callback));
            if (found == m_Nodes.end())
                return;
            Node* node = found->second;
            m_Nodes.erase(found);
            Unlink(node);
        }
        void Invoke(A... args)
        {
            Node* node = m_First;
            while (node != nullptr)
            {
                // The walk holds the node while its callback runs, so one
                // that removes itself leaves a node without a follower.
                ++node->walks;
                const mrt::Ref<Callback> callback = node->callback;
                try
                {
                    callback->Invoke(args...);
                }
                catch (...)
                {
                    Release(node);
                    throw;
                }
                Node* next = node->next;
                Release(node);
                node = next;
            }
        }
        int32_t Count() const { return static_cast<int32_t>(m_Nodes.size()); }

    private:
        struct Node
        {
            mrt::Ref<Callback> callback;
            Node* previous;
            Node* next;
            int32_t walks;
            bool linked;
        };
        struct Key
        {
            const Callback* callback;
            bool operator==(const Key& other) const { return callback->Equals(other.callback); }
        };
        struct KeyHash
        {
            size_t operator()(const Key& key) const { return static_cast<size_t>(key.callback->GetHashCode()); }
        };

        static Key KeyOf(const mrt::Ref<Callback>& callback)
        {
            if (!callback)
                mrt::Throw<mrt::ArgumentNullException>("key");
            return Key{callback.Get()};
        }
        void Unlink(Node* node)
        {
            if (node->previous != nullptr)
                node->previous->next = node->next;
            else
                m_First = node->next;
            if (node->next != nullptr)
                node->next->previous = node->previous;
            else
                m_Last = node->previous;
            node->previous = node->next = nullptr;
            node->linked = false;
            if (node->walks == 0)
                delete node;
        }
        void Release(Node* node)
        {
            if (--node->walks == 0 && !node->linked)
                delete node;
        }

        Node* m_First = nullptr;
        Node* m_Last = nullptr;
        // Keys point at the callbacks their nodes hold.
        std::unordered_map<Key, Node*, KeyHash> m_Nodes;
    };

    // The rebuild registry's parameterless list: the same list without
    // arguments.
    class MTX_CallbackList final : public MTX_FanOutList<>
    {
    };
}
