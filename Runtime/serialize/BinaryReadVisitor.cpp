/*
 * Holds the slow path of the count check and the transfer of raw byte blocks, where the header
 * call reads the size and the data call then uses it.
 */
#include "Runtime/serialize/BinaryReadVisitor.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

uint64_t BinaryReadVisitor::BytesLeft() const
{
    CacheReaderBase* source = m_Cache.GetCacheBase();
    if (source == nullptr)
        return 0;
    const uint64_t position = m_Cache.GetPosition();
    return position < m_End ? m_End - position : 0;
}

// The product is taken in 64 bits. With 12 bytes left, 5 elements of 4 bytes need 20 and are
// refused. A stream that has already failed returns early, without a second message.
bool BinaryReadVisitor::RefuseCount(int32_t count, uint64_t elementSize)
{
    if (m_Cache.HasError() || m_Refused)
        return false;
    if (count >= 0 && (uint64_t)count * elementSize <= BytesLeft())
        return true;
    // Mark the stream failed: every later read yields zeros rather than
    // data taken from the wrong place.
    ErrorString(FormatString("Serialized count %d does not fit in the %llu bytes left of '%s'", count,
                             (unsigned long long)BytesLeft(), m_Cache.GetCacheBase()->PathName().c_str()));
    m_Refused = true;
    // Asks for one byte more than is left, which cannot fit.
    m_Cache.CheckBounds(m_Cache.GetPosition(), BytesLeft() + 1);
    return false;
}

void BinaryReadVisitor::TransferTypelessDataHeader(int32_t& byteCount, const char*, uint32_t)
{
    m_Cache.Read(byteCount);
    // A refused size becomes 0, so TransferTypelessData then returns without reading or aligning.
    if (!AcceptCount(byteCount, 1))
        byteCount = 0;
}

void BinaryReadVisitor::TransferTypelessData(int32_t byteCount, void* data)
{
    if (byteCount <= 0)
        return;
    if (data != nullptr)
        m_Cache.Read(data, (size_t)byteCount);
    else
        m_Cache.Skip(byteCount);
    Align();
}
