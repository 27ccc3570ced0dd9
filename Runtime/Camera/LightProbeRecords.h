#pragma once

// The per-probe records of a scene's baked light probes as the render code
// reads them by index: the cells of the probe tetrahedralisation and the
// occlusion of up to four shadow-mask lights per probe.

#include <cstdint>

struct Tetrahedron
{
    // Probe indices of the vertices; an outer cell has a negative fourth.
    int32_t indices[4];
    // neighbors[i] shares the face opposite vertex i.
    int32_t neighbors[4];
    // Twelve floats, column by column.
    float matrix[12];
};

struct LightProbeOcclusion
{
    int32_t m_ProbeOcclusionLightIndex[4] = {-1, -1, -1, -1};
    float m_Occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t m_OcclusionMaskChannel[4] = {-1, -1, -1, -1};
};
