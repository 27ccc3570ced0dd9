#pragma once
// The positions of a probe set's probes ("pos" files): four floats each.
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class VezozGeoStream;

struct alignas(16) ProbePosition
{
    float x, y, z, w;
};

class ProbeSetPositions
{
public:
    ProbeSetPositions() : m_Positions(kMemDynamicArray) {}

    // Made and freed through the kit's allocator, like the records beside it.
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);
    // u32 count, then count x 16 bytes. False for short or damaged data; the
    // caller destroys the object then.
    static bool Read(ProbeSetPositions& positions, VezozGeoStream& stream);

    const dynamic_array<ProbePosition>& GetPositions() const { return m_Positions; }

private:
    dynamic_array<ProbePosition> m_Positions;
};
