/*
 * Holds posted calls with a countdown of frames; each step lowers the counts, sets aside what has
 * reached zero, and then runs it.
 */
#include "Platform/NativeServices/FrameQueue.h"

namespace nativeservices
{
    void FrameQueue::Post(std::function<void()> action, int32_t frames)
    {
        const bool wasEmpty = m_Items.empty();
        m_Items.push_back({std::move(action), frames < 1 ? 1 : frames});
        if (wasEmpty && onPosted)
            onPosted();
    }

    void FrameQueue::Step()
    {
        std::vector<Item> due;
        std::vector<Item> later;
        for (Item& item : m_Items)
        {
            if (--item.frames <= 0)
                due.push_back(std::move(item));
            else
                later.push_back(std::move(item));
        }
        // The remaining items go back before an action runs, so an action may post safely: its
        // call joins this list and waits for the next step.
        m_Items = std::move(later);
        for (Item& item : due)
            item.action();
    }

    void FrameQueue::Drain(int32_t limit)
    {
        for (int32_t i = 0; i < limit && !m_Items.empty(); ++i)
            Step();
    }
}
