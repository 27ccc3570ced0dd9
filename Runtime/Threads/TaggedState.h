#pragma once
// A pointer and a tag swapped together, against ABA.
#include "Runtime/Threads/AtomicNode.h"

#include <cstdint>

// A pointer and a 64-bit tag swapped together by one 128-bit compare-and-swap.
// The tag makes a compare-and-swap fail after the pointer was changed and changed
// back, which a bare pointer comparison cannot tell (ABA).
namespace AtomicWord128
{
    typedef unsigned __int128 Value;

    inline Value Make(const void* pointer, uint64_t tag)
    {
        return (static_cast<Value>(tag) << 64) | static_cast<Value>(reinterpret_cast<uintptr_t>(pointer));
    }
    inline AtomicNode* Pointer(Value v) { return reinterpret_cast<AtomicNode*>(static_cast<uintptr_t>(static_cast<uint64_t>(v))); }
    inline uint64_t Tag(Value v) { return static_cast<uint64_t>(v >> 64); }

    // Full-barrier compare-and-swap; returns the value found, which equals
    // expected exactly when the swap happened.
    inline Value CompareAndSwap(Value* word, Value expected, Value desired)
    {
        return __sync_val_compare_and_swap(word, expected, desired);
    }

    // Atomic read: a compare-and-swap that stores back what it found.
    inline Value Load(Value* word)
    {
        return __sync_val_compare_and_swap(word, Value(0), Value(0));
    }

    // The two halves read one after the other, each atomically, without a
    // write: exact for a caller that needs only one half, and otherwise a
    // first guess for a compare-and-swap, which fails and reports the true
    // value when the halves do not belong together.
    inline uint64_t LoadLow(const Value* word) { return __atomic_load_n(reinterpret_cast<const uint64_t*>(word), __ATOMIC_ACQUIRE); }
    inline uint64_t LoadHigh(const Value* word)
    {
        return __atomic_load_n(reinterpret_cast<const uint64_t*>(word) + 1, __ATOMIC_ACQUIRE);
    }
    inline Value Peek(const Value* word)
    {
        const uint64_t low = LoadLow(word);
        return (static_cast<Value>(LoadHigh(word)) << 64) | static_cast<Value>(low);
    }

#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer orders accesses by address and size: a half read
    // does not see the 128-bit swaps, so it reads the whole word as they do.
    inline uint64_t ReadHigh(Value* word) { return Tag(Load(word)); }
    inline uint64_t ReadLow(Value* word) { return static_cast<uint64_t>(Load(word)); }
    inline Value Guess(Value* word) { return Load(word); }
#else
    inline uint64_t ReadHigh(Value* word) { return LoadHigh(word); }
    inline uint64_t ReadLow(Value* word) { return LoadLow(word); }
    inline Value Guess(Value* word) { return Peek(word); }
#endif
}

class TaggedState
{
public:
    TaggedState() : m_Word(0) {}

    void Clear() { Set(nullptr, 0); }
    // The tag alone is one atomic 64-bit read: no write to the group's line.
    uint64_t GetTag() { return AtomicWord128::ReadHigh(&m_Word); }
    AtomicNode* GetPointer() { return AtomicWord128::Pointer(AtomicWord128::Load(&m_Word)); }
    void Read(AtomicNode*& pointer, uint64_t& tag);
    void Set(AtomicNode* pointer, uint64_t tag);
    // Pushes the list first..last when the tag is still tag; false once the tag differs.
    bool AddIfTag(AtomicNode* first, AtomicNode* last, uint64_t tag);
    // Takes the whole list and sets the tag; returns the list taken.
    AtomicNode* TakeAll(uint64_t newTag);
    // When the word is {pointer, tag}: stores {null, tag + 1} and returns pointer; else null.
    AtomicNode* StartIf(AtomicNode* pointer, uint64_t tag);

private:
    alignas(16) AtomicWord128::Value m_Word;
};
