#pragma once

// The audio manager's registries: each member embeds its own node, the list
// only links and unlinks them and never frees a member. A node is in at most
// one list; linking it again first takes it out of the old place.

#include <cstddef>

template<class T>
class AudioListNode
{
public:
    explicit AudioListNode(T* owner = nullptr) : m_Owner(owner) {}
    ~AudioListNode() { RemoveFromList(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    T* GetOwner() const { return m_Owner; }
    AudioListNode* Next() const { return m_Next; }
    AudioListNode* Prev() const { return m_Prev; }

private:
    template<class>
    friend class AudioList;
    AudioListNode* m_Prev = nullptr;
    AudioListNode* m_Next = nullptr;
    T* m_Owner;
};

template<class T>
class AudioList
{
public:
    AudioList() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    ~AudioList() { clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    bool empty() const { return m_Head.m_Next == &m_Head; }
    void push_back(AudioListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Prev = m_Head.m_Prev;
        node.m_Next = &m_Head;
        m_Head.m_Prev->m_Next = &node;
        m_Head.m_Prev = &node;
    }
    // The last member linked, or null.
    T* back() const { return empty() ? nullptr : m_Head.m_Prev->m_Owner; }
    // Unlinks every member.
    void clear()
    {
        while (!empty())
            m_Head.m_Next->RemoveFromList();
    }
    // Calls f(member) in list order. The next node is taken before the call,
    // so a member may leave the list or move to its end during its own turn.
    template<class F>
    void ForEach(F&& f)
    {
        for (AudioListNode<T>* node = m_Head.m_Next; node != &m_Head;)
        {
            AudioListNode<T>* next = node->m_Next;
            f(*node->m_Owner);
            node = next;
        }
    }
    size_t size() const
    {
        size_t count = 0;
        for (const AudioListNode<T>* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
            ++count;
        return count;
    }

private:
    AudioListNode<T> m_Head;
};
