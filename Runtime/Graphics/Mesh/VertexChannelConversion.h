#pragma once

// Copies the chosen channels of vertices in one layout into another layout,
// converting format and component count on the way.

#include <cstdint>

struct VertexStream;
struct ChannelInfo;

// Unsupported format pairs are logged and leave the destination channel as it was.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const VertexStream* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData);
