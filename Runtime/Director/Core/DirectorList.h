#pragma once

// The intrusive doubly linked lists of the director: a graph's nodes and
// outputs, in order of addition. Membership costs no allocation.

struct DirectorListLink
{
    DirectorListLink* previous = nullptr;
    DirectorListLink* next = nullptr;
    void* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (!IsLinked())
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

// Where an item keeps its link: a graph's nodes and outputs in m_GraphLink.
template <class T>
struct GraphListLink
{
    static DirectorListLink& Of(T* item) { return item->m_GraphLink; }
};

// T has a DirectorListLink member (LinkOf says which); the link names its owner.
template <class T, class LinkOf = GraphListLink<T>>
class DirectorList
{
public:
    DirectorList() { m_Head.previous = m_Head.next = &m_Head; }
    DirectorList(const DirectorList&) = delete;
    DirectorList& operator=(const DirectorList&) = delete;

    void PushBack(T* item)
    {
        DirectorListLink& l = LinkOf::Of(item);
        l.owner = item;
        l.previous = m_Head.previous;
        l.next = &m_Head;
        m_Head.previous->next = &l;
        m_Head.previous = &l;
    }
    bool IsEmpty() const { return m_Head.next == &m_Head; }

    class Iterator
    {
    public:
        explicit Iterator(const DirectorListLink* l) : m_Link(l) {}
        T* operator*() const { return Owner(m_Link); }
        Iterator& operator++()
        {
            m_Link = m_Link->next;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_Link != o.m_Link; }

    private:
        const DirectorListLink* m_Link;
    };
    Iterator begin() const { return Iterator(m_Head.next); }
    Iterator end() const { return Iterator(&m_Head); }

private:
    static T* Owner(const DirectorListLink* l)
    {
        return static_cast<T*>(l->owner);
    }

    DirectorListLink m_Head;
};
