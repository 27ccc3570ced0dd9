#pragma once

// Completions of the platform services arrive on the main thread in a later
// frame, never inside the request that caused them. A queue of delayed calls
// that the host steps once a frame.

#include <cstdint>
#include <functional>
#include <vector>

namespace nativeservices
{
    class FrameQueue
    {
    public:
        // Runs after `frames` steps (at least one).
        void Post(std::function<void()> action, int32_t frames = 1);
        // One frame: runs what is due, in the order it was posted. Calls
        // posted while stepping wait for the next step.
        void Step();
        bool Empty() const { return m_Items.empty(); }
        // Steps until nothing is left (at most `limit` frames).
        void Drain(int32_t limit = 1000);

        // Called when a call is posted to an empty queue: the host schedules
        // its next step.
        std::function<void()> onPosted;

    private:
        struct Item
        {
            std::function<void()> action;
            int32_t frames;
        };
        std::vector<Item> m_Items;
    };

    // Subscriptions by owner: an owner holds at most one. Handlers may remove
    // themselves while the event is raised.
    template <class Arg> class Event
    {
    public:
        using Handler = std::function<void(const Arg&)>;
        void Add(const void* owner, Handler handler)
        {
            m_Handlers.push_back({owner, std::move(handler)});
            ++adds;
        }
        void Remove(const void* owner)
        {
            std::erase_if(m_Handlers, [owner](const auto& entry) { return entry.first == owner; });
        }
        void Raise(const Arg& arg)
        {
            auto current = m_Handlers;
            for (auto& entry : current)
                entry.second(arg);
        }
        size_t Count() const { return m_Handlers.size(); }
        size_t CountOf(const void* owner) const
        {
            size_t n = 0;
            for (const auto& entry : m_Handlers)
                n += entry.first == owner ? 1 : 0;
            return n;
        }
        // Subscriptions ever made.
        int32_t adds = 0;

    private:
        std::vector<std::pair<const void*, Handler>> m_Handlers;
    };
}
