#pragma once
// The intrusive list the object model links its objects with.
#include <cstddef>

// Intrusive node of a circular doubly linked list whose head is a node of
// its own (owner null). A node is linked when prev is not null.

template<class T>
struct ListNode
{
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    T* owner = nullptr;

    explicit ListNode(T* o = nullptr) : owner(o) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return prev != nullptr; }
    void RemoveFromList()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// The head of a list of ListNode<T>.
template<class T>
struct List
{
    ListNode<T> head;

    List() { head.prev = head.next = &head; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return head.next == &head; }
    // Appends before the head, unlinking the node from any list first.
    void push_back(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.prev = head.prev;
        node.next = &head;
        head.prev->next = &node;
        head.prev = &node;
    }
    size_t size() const
    {
        size_t n = 0;
        for (const ListNode<T>* i = head.next; i != &head; i = i->next)
            ++n;
        return n;
    }
    ListNode<T>* first() { return head.next == &head ? nullptr : head.next; }
    ListNode<T>* nextOf(ListNode<T>* node) { return node->next == &head ? nullptr : node->next; }
};
