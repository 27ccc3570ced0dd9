#pragma once

// The tagged record the engine gives kit sounds and channels as user data,
// so that a kit callback can tell what it was handed before it uses it.

#include <atomic>
#include <cstdint>

struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* object = nullptr;
    const char* typeText = nullptr;
};

// The complement of the CRC-32 of the type's text, computed once.
uint32_t SoundUserDataTag(const char* typeText);

// The type texts the tags are computed from.
extern const char* const kSoundInstanceUserDataText;
extern const char* const kSoundChannelUserDataText;

// The object of a record whose tag matches, else null.
inline void* SoundUserDataObject(const void* userData, const char* typeText)
{
    const auto* record = static_cast<const SoundUserDataGeneric*>(userData);
    if (record == nullptr || record->tag != SoundUserDataTag(typeText))
        return nullptr;
    return record->object;
}

// The counted block behind the weak references of sounds, channels and
// clips. The owner holds one reference and clears the target when it goes;
// the block is freed with its last reference.
template<class T>
struct SoundWeakBlock
{
    T* target = nullptr;
    std::atomic<int32_t> count{1};
};

template<class T>
class SoundWeakRef
{
public:
    SoundWeakRef() = default;
    explicit SoundWeakRef(SoundWeakBlock<T>* block) : m_Block(block) { Retain(); }
    SoundWeakRef(const SoundWeakRef& other) : m_Block(other.m_Block) { Retain(); }
    SoundWeakRef& operator=(const SoundWeakRef& other)
    {
        if (other.m_Block != m_Block)
        {
            SoundWeakBlock<T>* old = m_Block;
            m_Block = other.m_Block;
            Retain();
            Drop(old);
        }
        return *this;
    }
    ~SoundWeakRef() { Drop(m_Block); }

    T* Get() const { return m_Block ? m_Block->target : nullptr; }
    SoundWeakBlock<T>* Block() const { return m_Block; }
    void Reset()
    {
        SoundWeakBlock<T>* old = m_Block;
        m_Block = nullptr;
        Drop(old);
    }

    // Drops one reference of a block; frees it at 0.
    static void Drop(SoundWeakBlock<T>* block)
    {
        if (block && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete block;
    }

private:
    void Retain()
    {
        if (m_Block)
            m_Block->count.fetch_add(1, std::memory_order_relaxed);
    }
    SoundWeakBlock<T>* m_Block = nullptr;
};

// Off the main thread: logs "Function %s may only be called from main
// thread!" with the signature and answers false (debug builds also stop
// there, unless a test turned the trap off).
bool CheckAudioMainThread(const char* signature);
void SetAudioMainThreadTrap(bool enabled);

#define VZ_AUDIO_MAIN_THREAD(signature, ...)                                                                           \
    if (!CheckAudioMainThread(signature))                                                                              \
    return __VA_ARGS__
