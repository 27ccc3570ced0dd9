/*
 * Keeps keys sorted and unique by finding each key's place with a binary search before inserting
 * or erasing there.
 */
#include "Runtime/GI/Enlighten/SortedGuidVector.h"

#include "Runtime/Logging/LogAssert.h"

std::pair<Hash128*, bool> SortedGuidVector::Insert(const Hash128& key)
{
    Hash128* at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key);
    if (at != m_Keys.end() && *at == key)
        return {at, false};
    if (m_Keys.size() >= kMaxSize)
    {
        FatalErrorString("SortedGuidVector: too many elements");
        return {m_Keys.end(), false};
    }
    // The index outlives the reserve below, which can move the storage and leave the found pointer
    // dangling; growth doubles the capacity, so 0 becomes 1 and 8 becomes 16.
    const size_t index = size_t(at - m_Keys.begin());
    if (m_Keys.size() == m_Keys.capacity())
        m_Keys.reserve(std::max(m_Keys.capacity() * 2, m_Keys.size() + 1));
    Hash128* inserted = m_Keys.insert(m_Keys.begin() + index, key);
    return {inserted, true};
}

size_t SortedGuidVector::Erase(const Hash128& key)
{
    Hash128* at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key);
    if (at == m_Keys.end() || *at != key)
        return 0;
    m_Keys.erase(at);
    return 1;
}

Hash128* SortedGuidVector::EraseAt(Hash128* position) { return m_Keys.erase(position); }
