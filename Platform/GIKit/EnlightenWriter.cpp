/*
 * Serialises the kit's records field by field into a stream, in the machine's own byte order. The
 * writers of whole records start with WriteHeader and kGIDataMagic, then put down an id or fixed
 * part where the record has one, and then its blocks through WriteDataBlock. Each chain stops at
 * the first failed write, and what was written before it stays in the stream, so after a false the
 * output is incomplete.
 */
#include "Platform/GIKit/EnlightenWriter.h"

namespace Enlighten
{
namespace
{
template<class T>
bool WriteValue(Geo::IGeoStream& stream, const T& value)
{
    return stream.Write(&value, sizeof(T), 1) == 1;
}

// Length 0 succeeds without touching the stream, so bytes may then be null. The element size is 1,
// which makes the stream's return value a byte count.
bool WriteBytes(Geo::IGeoStream& stream, const void* bytes, size_t length)
{
    return length == 0 || stream.Write(bytes, 1, length) == length;
}
} // namespace

bool WriteHeader(Geo::IGeoStream& stream, uint32_t magic, uint32_t version)
{
    return WriteValue(stream, magic) && WriteValue(stream, version);
}

bool WriteDataBlock(Geo::IGeoStream& stream, const DataBlock& block)
{
    // A block without data gets length 0 whatever m_Length holds, so the stored length matches the
    // bytes that follow. Such a block still takes 8 bytes: tag, solver type and length.
    const int32_t length = block.m_DataStart != nullptr ? block.m_Length : 0;
    return WriteValue(stream, block.m_Tag) && WriteValue(stream, block.m_SolverType) && WriteValue(stream, length) &&
           WriteBytes(stream, block.m_DataStart, size_t(length > 0 ? length : 0));
}

bool WriteInputWorkspace(Geo::IGeoStream& stream, const InputWorkspace& record, uint32_t version)
{
    // The order of the blocks is the file layout; nothing but their position tells the optional
    // ones apart here.
    return WriteHeader(stream, kGIDataMagic, version) && WriteValue(stream, record.m_Id) && WriteDataBlock(stream, record.m_Main) &&
           WriteDataBlock(stream, record.m_Optional2) && WriteDataBlock(stream, record.m_Optional8) &&
           WriteDataBlock(stream, record.m_Optional16);
}

bool WriteRadSystemCore(Geo::IGeoStream& stream, const RadSystemCore& record, uint32_t version)
{
    return WriteHeader(stream, kGIDataMagic, version) && WriteBytes(stream, record.m_Fixed, RadSystemCore::kFixedSize) &&
           WriteDataBlock(stream, record.m_Main) && WriteDataBlock(stream, record.m_Optional8) &&
           WriteDataBlock(stream, record.m_Optional4) && WriteDataBlock(stream, record.m_Optional1);
}

bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const ClusterAlbedoWorkspaceMaterialData& record,
                                             uint32_t version)
{
    return WriteHeader(stream, kGIDataMagic, version) && WriteValue(stream, record.m_Id) && WriteDataBlock(stream, record.m_First) &&
           WriteDataBlock(stream, record.m_Second);
}

bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const RadProbeSetCore& record, uint32_t version)
{
    if (!WriteHeader(stream, kGIDataMagic, version) || !WriteBytes(stream, record.m_Fixed, RadProbeSetCore::kFixedSize))
        return false;
    for (const DataBlock& block : record.m_Blocks)
        if (!WriteDataBlock(stream, block))
            return false;
    return true;
}

bool WriteVisibilityData(Geo::IGeoStream& stream, const void* bytes, int32_t length)
{
    return WriteValue(stream, length) && WriteBytes(stream, bytes, size_t(length > 0 ? length : 0));
}

bool WriteChartIndexMap(Geo::IGeoStream& stream, int32_t width, int32_t height, const uint32_t* values)
{
    // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. A 3 x 2 map
    // writes 8 + 24 bytes.
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    return WriteValue(stream, width) && WriteValue(stream, height) && WriteBytes(stream, values, count * 4);
}

bool WriteProbeSetPositions(Geo::IGeoStream& stream, uint32_t count, const float* xyzw)
{
    return WriteValue(stream, count) && WriteBytes(stream, xyzw, size_t(count) * 16);
}
} // namespace Enlighten
