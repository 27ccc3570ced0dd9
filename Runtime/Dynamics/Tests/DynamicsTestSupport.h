#pragma once

// The running engine's physics module restarted on the recording kit for
// each test, and what it logs.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Platform/Physics3D/RecordingKit.h"
#include "Runtime/Logging/LogSystem.h"

struct PhysicsLogLine
{
    std::string message;
    std::string file;
    int32_t line = 0;
    uint32_t mode = 0;
};

struct PhysicsLog
{
    PhysicsLog();
    ~PhysicsLog();
    PhysicsLog(const PhysicsLog&) = delete;
    PhysicsLog& operator=(const PhysicsLog&) = delete;

    static void Record(void* self, const LogEntry& entry, LogType type, bool);
    std::vector<PhysicsLogLine> Lines();
    // Lines whose message is exactly the text.
    size_t Count(const std::string& message);

    std::mutex mutex;
    std::vector<PhysicsLogLine> lines;
};

// Between tests the module runs on Bullet, as the engine started it.
class PhysicsModuleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the module on the recording kit (after any refusals are set).
    void Start();
    void Stop();

    kit3d::RecordingKit kit;

private:
    bool m_Started = false;
};
