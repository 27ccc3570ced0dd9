#pragma once

// A static holder of a thread-specific key: each thread keeps one
// pointer-sized value in it, 0 until the thread stores one. The engine's
// clean-up pass gives the holder a fresh key (every thread reads 0 again);
// the holder's destructor, run at process exit, unlinks its node before it
// deletes the key, the reverse of construction.

#include <cstdint>
#include <pthread.h>

#include "Runtime/Utilities/RuntimeInitialize.h"

class ThreadLocalValue
{
public:
    // Creates the key (no per-thread destructor) and links the clean-up node.
    ThreadLocalValue();
    ~ThreadLocalValue();
    ThreadLocalValue(const ThreadLocalValue&) = delete;
    ThreadLocalValue& operator=(const ThreadLocalValue&) = delete;

    void* Get() const { return m_HasKey ? pthread_getspecific(m_Key) : nullptr; }
    void Set(void* value)
    {
        if (m_HasKey)
            pthread_setspecific(m_Key, value);
    }
    intptr_t GetInt() const { return reinterpret_cast<intptr_t>(Get()); }
    void SetInt(intptr_t value) { Set(reinterpret_cast<void*>(value)); }

    // The clean-up function (user data: the holder): a fresh key.
    static void Reset(void* holder);
    const InitCleanupNode& GetNode() const { return m_Node; }

private:
    pthread_key_t m_Key;
    bool m_HasKey;
    InitCleanupNode m_Node;
};
