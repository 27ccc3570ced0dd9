/*
 * Keeps events in order in fixed blocks of raw memory, constructing each one when it is queued and
 * destroying it when it is popped, erased or cleared. Positions count from the front event, and
 * Slot maps them to a block, so queueing never moves the events already stored.
 */
#include "Runtime/Input/GUIEventManager.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    bool IsNeverQueued(int64_t type)
    {
        switch (type)
        {
            case 9: case 10: case 11: case 15: case 16: case 20: case 21:
                return true;
            default:
                return false;
        }
    }
}

GUIEventManager::~GUIEventManager()
{
    Clear();
}

InputEvent* GUIEventManager::Slot(size_t position)
{
    // With m_Start 70, position 60 is place 130: block 2, entry 2.
    const size_t at = m_Start + position;
    return reinterpret_cast<InputEvent*>(m_Blocks[at / kBlockSize]) + at % kBlockSize;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (IsNeverQueued(event.type))
        return;
    const size_t at = m_Start + m_Count;
    if (at / kBlockSize >= m_Blocks.size())
        m_Blocks.push_back(static_cast<unsigned char*>(
            AllocateWithLabel(sizeof(InputEvent) * kBlockSize, kMemEditorGui, alignof(InputEvent), __FILE__, __LINE__)));
    new (Slot(m_Count)) InputEvent(event);
    ++m_Count;
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Count == 0)
        return false;
    InputEvent* front = Slot(0);
    out = *front;
    front->~InputEvent();
    ++m_Start;
    --m_Count;
    // A block wholly in front of the start is done with.
    if (m_Start >= 2 * kBlockSize)
    {
        // At a start of 128 the first block goes and the start becomes 64, so one used-up block
        // stays in front until the next 64 pops.
        FreeWithLabel(m_Blocks.front(), kMemEditorGui);
        m_Blocks.erase(m_Blocks.begin());
        m_Start -= kBlockSize;
    }
    return true;
}

void GUIEventManager::Clear()
{
    // The blocks are raw bytes, so the live events must be destroyed by hand before the memory is
    // freed.
    for (size_t i = 0; i < m_Count; ++i)
        Slot(i)->~InputEvent();
    for (unsigned char* block : m_Blocks)
        FreeWithLabel(block, kMemEditorGui);
    m_Blocks.clear();
    m_Start = 0;
    m_Count = 0;
}

InputEvent& GUIEventManager::GetEvent(int index)
{
    return *Slot((size_t)index);
}

void GUIEventManager::EraseEvent(int index)
{
    if (index < 0 || (size_t)index >= m_Count)
        return;
    // Later events are assigned one place forward, which leaves a spare last slot to destroy.
    for (size_t i = (size_t)index; i + 1 < m_Count; ++i)
        *Slot(i) = *Slot(i + 1);
    Slot(m_Count - 1)->~InputEvent();
    --m_Count;
}

InputEvent* GUIEventManager::FindLastEventForDisplay(int32_t display)
{
    for (size_t i = m_Count; i-- > 0;)
        if (Slot(i)->displayIndex == display)
            return Slot(i);
    return nullptr;
}

GUIEventManager& GetInputEventQueue()
{
    // Made on first use, gone at process exit.
    static GUIEventManager s_Queue;
    return s_Queue;
}
