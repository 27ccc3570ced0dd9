#pragma once

// An unbounded single-producer, single-consumer queue of fixed-size items in
// a chain of blocks, each twice the size of the one before (the first holds
// 1024). The producer publishes an item by raising its block's write count;
// the consumer commits it by raising the read count and frees a block it has
// read through once a next block exists, so neither side ever waits.

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"

template<class T>
class ThreadedObjectQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "queue items are plain data");

public:
    static constexpr size_t kFirstBlockCapacity = 1024;

    explicit ThreadedObjectQueue(MemLabelId label) : m_Label(label)
    {
        m_Head = m_Tail = CreateBlock(kFirstBlockCapacity);
    }
    ~ThreadedObjectQueue()
    {
        while (m_Head)
        {
            Block* next = m_Head->next.load(std::memory_order_acquire);
            FreeWithLabel(m_Head, m_Label);
            m_Head = next;
        }
    }

    ThreadedObjectQueue(const ThreadedObjectQueue&) = delete;
    ThreadedObjectQueue& operator=(const ThreadedObjectQueue&) = delete;

    // Producer side.
    void Push(const T& item)
    {
        Block* tail = m_Tail;
        size_t written = tail->written.load(std::memory_order_relaxed);
        if (written == tail->capacity)
        {
            Block* next = CreateBlock(tail->capacity * 2);
            tail->next.store(next, std::memory_order_release);
            m_Tail = tail = next;
            written = 0;
        }
        tail->Items()[written] = item;
        tail->written.store(written + 1, std::memory_order_release);
    }

    // Consumer side: the next item without taking it.
    bool Peek(T& out)
    {
        for (;;)
        {
            Block* head = m_Head;
            const size_t read = head->read.load(std::memory_order_relaxed);
            if (read < head->written.load(std::memory_order_acquire))
            {
                out = head->Items()[read];
                return true;
            }
            Block* next = read == head->capacity ? head->next.load(std::memory_order_acquire) : nullptr;
            if (!next)
                return false;
            FreeWithLabel(head, m_Label);
            m_Head = next;
        }
    }
    // Takes the item Peek gave.
    void Commit() { m_Head->read.fetch_add(1, std::memory_order_release); }
    bool IsEmpty()
    {
        T item;
        return !Peek(item);
    }

private:
    struct Block
    {
        std::atomic<Block*> next;
        std::atomic<size_t> written;
        std::atomic<size_t> read;
        size_t capacity;
        T* Items() { return reinterpret_cast<T*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(T) == 0, "items follow the block header");

    Block* CreateBlock(size_t capacity)
    {
        void* memory = AllocateWithLabel(sizeof(Block) + capacity * sizeof(T), m_Label, alignof(Block));
        Block* block = new (memory) Block;
        block->next.store(nullptr, std::memory_order_relaxed);
        block->written.store(0, std::memory_order_relaxed);
        block->read.store(0, std::memory_order_relaxed);
        block->capacity = capacity;
        return block;
    }

    MemLabelId m_Label;
    // Consumer's.
    Block* m_Head;
    // Producer's.
    Block* m_Tail;
};
