#pragma once
// A reader-writer lock in one atomic word.
#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

// Reader-writer lock whose whole state is one 64-bit word: bits 0-20 active
// readers, 21-41 waiting readers, 42-62 writers (the active one and the waiting
// ones). A waiting writer goes before readers that arrive after it; readers that
// waited behind a writer are let in together.
class ReadWriteLock
{
public:
    ReadWriteLock() : m_State(0) {}

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    static constexpr int kFieldBits = 21;
    static constexpr uint64_t kFieldMask = (uint64_t(1) << kFieldBits) - 1;
    static constexpr int kActiveReadersShift = 0;
    static constexpr int kWaitingReadersShift = 21;
    static constexpr int kWritersShift = 42;

    static uint64_t ActiveReaders(uint64_t s) { return (s >> kActiveReadersShift) & kFieldMask; }
    static uint64_t WaitingReaders(uint64_t s) { return (s >> kWaitingReadersShift) & kFieldMask; }
    static uint64_t Writers(uint64_t s) { return (s >> kWritersShift) & kFieldMask; }

    uint64_t GetState() const { return m_State.load(std::memory_order_acquire); }

private:
    std::atomic<uint64_t> m_State;
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};

// Spinning reader-writer lock: 0 free, 1 to 0xFFFFFFF0 that many readers,
// 0xFFFFFFF1 a writer.
class ReadWriteSpinLock
{
public:
    static constexpr uint64_t kWriterValue = 0xFFFFFFF1u;

    constexpr ReadWriteSpinLock() : m_Word(0) {}

    void ReadLock();
    void ReadUnlock() { m_Word.fetch_sub(1, std::memory_order_release); }
    void WriteLock();
    void WriteUnlock() { m_Word.store(0, std::memory_order_release); }

    uint64_t GetWord() const { return m_Word.load(std::memory_order_acquire); }

private:
    std::atomic<uint64_t> m_Word;
};
