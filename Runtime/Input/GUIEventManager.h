#pragma once

// The queue of immediate-mode GUI events. Producers (the touch table, the
// mouse emulated from touches, keys) run before the player loop and while
// the shell delivers touches; the GUI consumes during the loop, and
// "PostLateUpdate/GUIClearEvents" empties the queue at the end of every
// frame. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Input/InputEvent.h"

class GUIEventManager
{
public:
    GUIEventManager() = default;
    ~GUIEventManager();
    GUIEventManager(const GUIEventManager&) = delete;
    GUIEventManager& operator=(const GUIEventManager&) = delete;

    // Appends a copy, except of the types that are never queued (9, 10, 11,
    // 15, 16, 20 and 21), which are dropped.
    void QueueEvent(const InputEvent& event);
    // False when empty; else the front event moves into out.
    bool PopEvent(InputEvent& out);
    void Clear();
    int GetEventCount() const { return (int)m_Count; }
    // The event at that place from the front; index below the count.
    InputEvent& GetEvent(int index);
    // Removes the event at that place; the others keep their order.
    void EraseEvent(int index);
    // The newest queued event of that display, null when there is none.
    InputEvent* FindLastEventForDisplay(int32_t display);

private:
    enum { kBlockSize = 64 };
    InputEvent* Slot(size_t position);

    // Blocks of 64 events; the first event sits at m_Start of the first.
    std::vector<unsigned char*> m_Blocks;
    size_t m_Start = 0;
    size_t m_Count = 0;
};

GUIEventManager& GetInputEventQueue();
