/*
 * Swaps one entry of the layer's function table for a static hook that logs the bits and forwards
 * the call, until the destructor puts the saved pointer back.
 */
#pragma once

// Records every glMemoryBarrier a call layer issues, over the driver's own,
// for the scope's length.

#include <vector>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

class GlesBarrierCounter
{
public:
    explicit GlesBarrierCounter(CallLayerGLES& layer) : m_Layer(layer), m_Real(layer.api.glMemoryBarrier)
    {
        s_Real = m_Real;
        s_Barriers.clear();
        layer.api.glMemoryBarrier = &Count;
    }
    ~GlesBarrierCounter() { m_Layer.api.glMemoryBarrier = m_Real; }
    GlesBarrierCounter(const GlesBarrierCounter&) = delete;
    GlesBarrierCounter& operator=(const GlesBarrierCounter&) = delete;

    std::vector<uint32_t>& Barriers() { return s_Barriers; }

private:
    static void Count(GLbitfield bits)
    {
        s_Barriers.push_back(bits);
        s_Real(bits);
    }

    CallLayerGLES& m_Layer;
    decltype(GlesApi::glMemoryBarrier) m_Real;
    // Static because the hook is a plain function with no object to reach; one counter may live at
    // a time.
    static inline decltype(GlesApi::glMemoryBarrier) s_Real = nullptr;
    static inline std::vector<uint32_t> s_Barriers;
};
