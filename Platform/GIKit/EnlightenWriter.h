#pragma once
// The kit's writer of its data files, through any stream's Write. The layouts
// are those the engine's readers take: a header (magic, version) for the
// four record kinds, blocks as u16 tag, u16 solver type, s32 length, bytes.
#include <cstdint>

#include "Platform/GIKit/EnlightenRecords.h"

namespace Enlighten
{
// All return false when a write fails.
bool WriteHeader(Geo::IGeoStream& stream, uint32_t magic, uint32_t version);
bool WriteDataBlock(Geo::IGeoStream& stream, const DataBlock& block);
bool WriteInputWorkspace(Geo::IGeoStream& stream, const InputWorkspace& record, uint32_t version = kInputWorkspaceVersion);
bool WriteRadSystemCore(Geo::IGeoStream& stream, const RadSystemCore& record, uint32_t version = kRadSystemCoreVersion);
bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const ClusterAlbedoWorkspaceMaterialData& record,
                                             uint32_t version = kClusterAlbedoWorkspaceMaterialDataVersion);
bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const RadProbeSetCore& record, uint32_t version = kRadProbeSetCoreVersion);
// s32 length, then the bytes.
bool WriteVisibilityData(Geo::IGeoStream& stream, const void* bytes, int32_t length);
// s32 width, s32 height, then width x height u32 values row by row.
bool WriteChartIndexMap(Geo::IGeoStream& stream, int32_t width, int32_t height, const uint32_t* values);
// u32 count, then count x (x, y, z, w) floats.
bool WriteProbeSetPositions(Geo::IGeoStream& stream, uint32_t count, const float* xyzw);
} // namespace Enlighten
