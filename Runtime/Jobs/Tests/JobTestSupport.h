#pragma once

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/CurrentThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Every test of this folder gets a fresh job system.
class JobSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobSystem(); }
    void TearDown() override { DestroyJobSystem(); }
};

// Polls without running jobs, so that only workers can make the condition true.
inline bool WaitUntil(const std::function<bool()>& condition, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A job that holds its worker until released.
struct Gate
{
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    std::atomic<ThreadId> thread{};

    static void Hold(void* userData)
    {
        Gate* gate = static_cast<Gate*>(userData);
        gate->thread.store(CurrentThread::GetID());
        gate->entered.store(true);
        while (!gate->open.load())
            std::this_thread::yield();
    }
};

// Records the thread that ran it.
struct ThreadRecord
{
    std::atomic<int> runs{0};
    std::atomic<ThreadId> thread{};

    static void Run(void* userData)
    {
        ThreadRecord* record = static_cast<ThreadRecord*>(userData);
        record->thread.store(CurrentThread::GetID());
        record->runs.fetch_add(1);
    }
};
