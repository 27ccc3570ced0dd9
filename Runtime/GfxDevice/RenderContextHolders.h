#pragma once

// A render context part that knows the objects of one kind that hold its
// device's resources (a camera's shadow maps, a canvas's buffers), so that
// each lets go of them when the device ends first. A holder adds itself when
// it takes a resource and removes itself when it lets go; at the end each
// left gets OnRenderContextEnd(), after the list has forgotten it.

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/RenderContext.h"

template<typename Holder, RenderContextEndOrder Order>
class RenderContextHolders : public RenderContextPart
{
public:
    static constexpr RenderContextEndOrder kEndOrder = Order;

    ~RenderContextHolders() override
    {
        std::vector<Holder*> holders;
        holders.swap(m_Holders);
        for (Holder* holder : holders)
            holder->OnRenderContextEnd();
    }
    void Add(Holder& holder) { m_Holders.push_back(&holder); }
    void Remove(Holder& holder) { m_Holders.erase(std::remove(m_Holders.begin(), m_Holders.end(), &holder), m_Holders.end()); }

private:
    std::vector<Holder*> m_Holders;
};
