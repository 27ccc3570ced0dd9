#pragma once

// Dependencies between objects recorded on both sides, so either side can go
// or change without leaving a dangling reference, and a change can be told
// to every object on the other side. A UsageList is one side, a member of its
// owner; a UsageLink is the lighter side of an object that depends on one
// other object at a time. Every entry knows the position of the entry that
// points back, so linking, unlinking and removing take constant time: a
// removal moves the last entry into the freed place.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class Object;
struct MessageIdentifier;
class UsageList;

// What a link and a list begin with: the object a message on this side
// reaches.
struct UsageSide
{
    Object* owner;

protected:
    explicit UsageSide(Object* o) : owner(o) {}
    ~UsageSide() = default;
};

class UsageLink : public UsageSide
{
public:
    explicit UsageLink(Object* owner) : UsageSide(owner) {}
    UsageLink(const UsageLink&) = delete;
    UsageLink& operator=(const UsageLink&) = delete;
    ~UsageLink() { Unlink(); }

    // Detaches from the list it is in; a detached link stays so.
    void Unlink();
    UsageList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class UsageList;
    UsageList* m_List = nullptr;
    int32_t m_Index = -1;
};

class UsageList : public UsageSide
{
public:
    struct Entry
    {
        UsageSide* counterpart;
        // -1 for a link; else the position, in the counterpart list, of the
        // entry pointing back here.
        int32_t counterpartIndex;
    };

    explicit UsageList(Object* owner) : UsageSide(owner), m_Entries(kMemDynamicArray) {}
    UsageList(const UsageList&) = delete;
    UsageList& operator=(const UsageList&) = delete;
    ~UsageList() { Clear(); }

    // Moves the link here from any list it is in.
    void AddLink(UsageLink& link);
    // Joins two lists both ways; joining twice makes two pairs of entries.
    static void LinkLists(UsageList& a, UsageList& b);
    void RemoveAt(int32_t position);
    // Detaches every entry (links directly, lists by removing their entry
    // pointing back) and frees the storage.
    void Clear();
    // Sets the capacity to exactly n when it is below.
    void Reserve(size_t n);

    // Sends the message to the owner of every counterpart, last to first.
    // The count is read again after each delivery, so a receiver may
    // detach itself (or more) while the walk runs: the walk never passes
    // the end, and every other counterpart hears the message once.
    void NotifyAll(const MessageIdentifier& message);
    // The same walk with a delivery of the caller's.
    typedef void (*Delivery)(UsageSide& counterpart, const MessageIdentifier& message, void* userData);
    void NotifyAll(const MessageIdentifier& message, Delivery deliver, void* userData);

    size_t size() const { return m_Entries.size(); }
    size_t capacity() const { return m_Entries.capacity(); }
    const Entry& operator[](size_t i) const { return m_Entries[i]; }

private:
    Entry& AppendEntry();

    dynamic_array<Entry> m_Entries;
};
