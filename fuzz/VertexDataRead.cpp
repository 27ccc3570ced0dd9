// Reads damaged bytes as vertex data through the binary reader and through
// stored trees of both versions, then converts the result to the formats a
// restrictive device accepts. Channels that name a stream or format outside
// their tables, or byte counts that differ from the layout, are refused, so
// no conversion reads outside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    // The older stored forms: a channel list in the old order, or only a mask.
    struct OldVertexData
    {
        bool withMask = false;
        uint32_t m_CurrentChannels = 0;
        uint32_t m_VertexCount = 0;
        std::vector<ChannelInfo> m_Channels;
        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            if (withMask)
                transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
            transfer.Transfer(m_VertexCount, "m_VertexCount");
            if (!withMask)
                transfer.Transfer(m_Channels, "m_Channels");
            int32_t count = 0;
            transfer.TransferTypelessDataHeader(count, "m_DataSize");
            transfer.TransferTypelessData(count, nullptr);
        }
    };

    const TypeTree& StoredTree(int kind)
    {
        static TypeTree trees[3];
        static bool built = false;
        if (!built)
        {
            VertexData current;
            BuildTypeTreeForValue(current, "VertexData", trees[0]);
            OldVertexData channels;
            BuildTypeTreeForValue(channels, "VertexData", trees[1]);
            OldVertexData mask;
            mask.withMask = true;
            BuildTypeTreeForValue(mask, "VertexData", trees[2]);
            built = true;
        }
        return trees[kind];
    }

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    if (size == 0)
        return 0;
    // The first byte picks the reader and the device, the rest is the stored form.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    VertexData vertices;
    const int kind = data[0] & 3;
    if (kind == 3)
        ReadObjectFromVector(vertices, buffer);
    else
        ReadValueWithTypeTree(vertices, "VertexData", StoredTree(kind), buffer, (data[0] & 4) ? kStoredByteOrderSwapped : 0);

    GraphicsCaps caps;
    for (uint8_t& mask : caps.vertexFormatDimensions)
        mask = (data[0] & 8) ? 0x8 : 0x0;
    caps.hasNonFloatSkinningInputs = (data[0] & 16) == 0;
    VertexChannelFormats formats;
    uint32_t changed = 0;
    GetSupportedVertexFormats(caps, vertices, formats, changed);
    VertexData* converted = VertexData::CreateConverted(kMemTempAlloc, vertices, vertices.GetChannelMask(),
                                                        vertices.GetStreamsLayout(), formats);
    converted->SwapEndianness();
    delete converted;
    vertices.SetChannelsToDefault(0, vertices.GetVertexCount(), kVertexChannelMaskAll);
    return 0;
}
