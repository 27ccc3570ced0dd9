#pragma once

// Typed views of one vertex channel, shared by the mesh's editing and
// combining code.

#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData.h"

// The channel's first value and the byte step between vertices; null when the
// channel is absent, of another format or has fewer components.
uint8_t* VertexChannelPointer(VertexData& vd, uint32_t channel, uint32_t format, uint32_t minDimension, uint32_t& stride);
// Converts one channel into a tight array of the given format; nothing
// is written when the channel is absent.
void ReadVertexChannel(const VertexData& vd, uint32_t channel, uint32_t format, uint32_t dimension, void* out);
