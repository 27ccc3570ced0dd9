/*
 * Loads a counted array of 16-byte positions from a stream, checking the count before sizing the
 * array, and makes and frees the owning object through the kit's allocator under one tag.
 */
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"

ProbeSetPositions* ProbeSetPositions::Create() { return Geo::GeoNew<ProbeSetPositions>("ProbeSetPositions"); }

void ProbeSetPositions::Destroy(ProbeSetPositions* positions) { Geo::GeoDelete(positions, "ProbeSetPositions"); }

bool ProbeSetPositions::Read(ProbeSetPositions& positions, VezozGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, 4, 1) != 1)
        return false;
    // The count is bounded by the bytes the file still holds.
    if (uint64_t(count) > stream.BytesLeft() / sizeof(ProbePosition))
    {
        // With 47 bytes left, 47 / 16 = 2, so a count of 3 fails here before the array grows.
        stream.SetFailed();
        return false;
    }
    positions.m_Positions.resize_uninitialized(count);
    return count == 0 || stream.Read(positions.m_Positions.data(), sizeof(ProbePosition), count) == count;
}
