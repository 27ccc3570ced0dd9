/*
 * Keeps a device's parts in a flat list searched by key. A part leaves the list before it is
 * deleted, so its destructor can look up, make or drop others without finding itself.
 * EndRenderContextOf also makes the device current around the teardown and then puts the previous
 * one back.
 */
#include "Runtime/GfxDevice/RenderContext.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"

RenderContext::~RenderContext()
{
    End();
}

RenderContextPart* RenderContext::FindPart(Key key) const
{
    for (const Slot& slot : m_Parts)
        if (slot.key == key)
            return slot.part;
    return nullptr;
}

void RenderContext::AddPart(Key key, RenderContextPart* part, RenderContextEndOrder order)
{
    m_Parts.push_back(Slot{key, part, order});
}

void RenderContext::DropPart(Key key)
{
    for (size_t i = 0; i < m_Parts.size(); ++i)
        if (m_Parts[i].key == key)
        {
            RenderContextPart* part = m_Parts[i].part;
            m_Parts.erase(m_Parts.begin() + static_cast<std::ptrdiff_t>(i));
            delete part;
            // The delete may have changed the list, so the loop must not go on.
            return;
        }
}

void RenderContext::End()
{
    while (!m_Parts.empty())
    {
        // The earliest order, and in it the part made last.
        size_t next = m_Parts.size() - 1;
        // The strict comparison on a backward walk lets ties keep the later slot: orders 2, 0, 0
        // pick index 2.
        for (size_t i = m_Parts.size(); i-- > 0;)
            if (m_Parts[i].order < m_Parts[next].order)
                next = i;
        RenderContextPart* part = m_Parts[next].part;
        // Out of the list first: its destructor may ask for other parts.
        m_Parts.erase(m_Parts.begin() + static_cast<std::ptrdiff_t>(next));
        delete part;
    }
}

void EndRenderContextOf(GfxDevice& device)
{
    RenderContext& context = device.GetRenderContext();
    if (context.GetPartCount() == 0)
        return;
    GfxDevice* previous = SetGfxDevice(&device);
    context.End();
    SetGfxDevice(previous);
}
