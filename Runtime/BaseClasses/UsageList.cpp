/*
 * Entries stay densely packed: RemoveAt fills a gap with the last entry and corrects the single
 * back reference that named its old position. Unlink and Clear rely on it to drop the entry on the
 * other side, while AddLink and LinkLists record positions just before appending.
 */
#include "Runtime/BaseClasses/UsageList.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

void UsageLink::Unlink()
{
    if (m_List == nullptr)
        return;
    // Runs before the fields are reset because it needs the index, and it does not reset them
    // itself.
    m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

UsageList::Entry& UsageList::AppendEntry()
{
    // Doubling from 1, as the array grows.
    m_Entries.push_back(Entry{nullptr, -1});
    return m_Entries.back();
}

void UsageList::AddLink(UsageLink& link)
{
    // Must come before the size is read: if the link is already in this list, leaving shortens it
    // and the new position is one lower.
    link.Unlink();
    link.m_List = this;
    link.m_Index = (int32_t)m_Entries.size();
    Entry& e = AppendEntry();
    e.counterpart = &link;
    e.counterpartIndex = -1;
}

void UsageList::LinkLists(UsageList& a, UsageList& b)
{
    // Both sizes are taken before appending, since each is the position its list's new entry will
    // get. With sizes 2 and 0, a[2] points to b[0] and b[0] to a[2].
    const int32_t countA = (int32_t)a.m_Entries.size();
    const int32_t countB = (int32_t)b.m_Entries.size();
    Entry& inA = a.AppendEntry();
    inA.counterpart = &b;
    inA.counterpartIndex = countB;
    Entry& inB = b.AppendEntry();
    inB.counterpart = &a;
    inB.counterpartIndex = countA;
}

void UsageList::RemoveAt(int32_t position)
{
    // An empty list gives -1, so the check below rejects every position.
    const int32_t last = (int32_t)m_Entries.size() - 1;
    if (position < 0 || position > last)
        return;
    if (position != last)
    {
        const Entry moved = m_Entries[(size_t)last];
        m_Entries[(size_t)position] = moved;
        if (moved.counterpartIndex == -1)
            static_cast<UsageLink*>(moved.counterpart)->m_Index = position;
        else
            static_cast<UsageList*>(moved.counterpart)->m_Entries[(size_t)moved.counterpartIndex].counterpartIndex = position;
    }
    m_Entries.pop_back();
}

void UsageList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Read afresh on each turn, because a RemoveAt on a list joined twice may just have
        // patched a later entry here. For the same reason the storage is freed only after the
        // loop.
        const Entry e = m_Entries[i];
        if (e.counterpartIndex == -1)
        {
            UsageLink* link = static_cast<UsageLink*>(e.counterpart);
            link->m_List = nullptr;
            link->m_Index = -1;
        }
        else
            static_cast<UsageList*>(e.counterpart)->RemoveAt(e.counterpartIndex);
    }
    m_Entries.clear_dealloc();
}

void UsageList::Reserve(size_t n)
{
    if (m_Entries.capacity() < n)
    {
        const size_t count = m_Entries.size();
        // Growing the size to n is what sets the capacity. The second call restores the count, so
        // the uninitialized entries are never read.
        m_Entries.resize_uninitialized(n, true);
        m_Entries.resize_uninitialized(count);
    }
}

namespace
{
void SendToOwner(UsageSide& counterpart, const MessageIdentifier& message, void*)
{
    if (counterpart.owner == nullptr)
        return;
    MessageData data;
    SendMessageToSelf(*counterpart.owner, message, data);
}
} // namespace

void UsageList::NotifyAll(const MessageIdentifier& message) { NotifyAll(message, &SendToOwner, nullptr); }

void UsageList::NotifyAll(const MessageIdentifier& message, Delivery deliver, void* userData)
{
    size_t i = m_Entries.size();
    while (i > 0)
    {
        deliver(*m_Entries[i - 1].counterpart, message, userData);
        // Normally steps down by one. If the receiver at 4 of 5 detaches three entries, the size
        // of 2 wins over 4 and the walk goes on at entry 1.
        i = std::min(m_Entries.size(), i - 1);
    }
}
